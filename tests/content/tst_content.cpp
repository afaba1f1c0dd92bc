// Checks the reference content that fills the tables on first start: the
// examination periods, the weekly progress texts and the starting texts of
// the settings record. Reads the JSON files straight from the source tree.

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {

constexpr int FirstWeek = 1;
constexpr int LastWeek = 40;

// Field sizes of the tables.
constexpr int TitoloFieldSize = 50;

// Places where the shipped texts are shown or printed with a fixed size and
// cut at the edges. The character counts are estimates for average Italian
// text in the given font, with some room to spare.
// Main window, period title: 217 px wide, MS Sans Serif 8 pt bold.
constexpr int PeriodTitleChars = 33;
// Report, "Esami": 169.6 x 57.4 mm at Arial 10 pt.
constexpr int EsamiLines = 14;
constexpr int EsamiChars = 90;
// Report, heading: 61.6 x 23.8 mm at Arial 10 pt, centred.
constexpr int ReportLines = 4;
constexpr int ReportChars = 30;
// Report, title: 61.6 mm wide, script face 14 pt bold italic.
constexpr int ReportTitleChars = 25;
// Main window, contact card: 401 x 161 px, MS Sans Serif 8 pt.
constexpr int ContattiLines = 11;
constexpr int ContattiChars = 60;

constexpr int MinWords = 100;
constexpr int MaxWords = 250;

// Where a mother is sent when a warning sign appears.
const char *const WhereToGo = "pronto soccorso|\\b112\\b";
// The line that closes every examination period, and the paragraph that
// closes every weekly text: the advice is general, her own plan is agreed
// with the people who follow her.
const QString PeriodClosing = QStringLiteral("Indicazioni generali:");
const QString TextClosing = QStringLiteral("Informazioni generali:");

// The warning signs the weekly texts must name, each with where to go and
// the weeks in which at least so many texts name it.
struct WarningSign
{
    const char *name;
    const char *pattern;
    int firstWeek;
    int lastWeek;
    int atLeast = 1;
    const char *where = WhereToGo;
};

const char *const Bleeding = "perdit[ae] di sangue|perdi (?:liquido o )?sangue|perdita abbondante|il sangue è abbondante";
const char *const SelfHarm = "farti del male|toglierti la vita|suicid";
const WarningSign WarningSigns[] = {
    {"bleeding", Bleeding, 3, 13},
    // Most miscarriages happen in these weeks.
    {"bleeding after week 6", Bleeding, 7, 13, 2},
    {"strong pain", "dolore forte|forte dolore", 3, 13},
    {"headache or disturbed sight", "mal di testa forte|forte mal di testa|disturbi della vista", 20, 40},
    {"fever", "febbre", FirstWeek, LastWeek},
    {"breathlessness or chest pain", "fiato corto improvviso|dolore al petto", FirstWeek, LastWeek},
    {"waters breaking", "rompono le acque|perdi liquido|perdita di liquido", 22, 40},
    {"fewer movements", "si muove meno|movimenti del bambino ridotti|se diminuiscono", 28, 40},
    {"urinary symptoms", "bruciore (?:quando urini|urinando)", 14, 33, 2},
    // Thoughts of self-harm: the emergency number, not a visit.
    {"self-harm early", SelfHarm, FirstWeek, 13, 1, "\\b112\\b"},
    {"self-harm late", SelfHarm, 28, LastWeek, 1, "\\b112\\b"},
};

// The food groups of the Ministry of Health's table for every pregnant woman.
struct FoodGroup
{
    const char *name;
    const char *pattern;
};

const FoodGroup FoodGroups[] = {
    {"raw milk", "latte crudo|latte non pastorizzato"},
    {"soft or mould-ripened cheese", "formaggi (?:a pasta )?moll|formaggi con la muffa|erborinat"},
    {"fresh salami and sausages", "salami freschi|salsicce"},
    {"raw or undercooked meat", "carne cruda|carne poco cotta"},
    {"raw or undercooked eggs", "uova crude|uova poco cotte"},
    {"raw or smoked fish", "pesce crudo|pesce affumicato"},
    {"raw shellfish", "frutti di mare crudi|molluschi crudi"},
    {"pâté", "pât[ée]|pat[éè]"},
    {"ready salads not washed at home", "insalate pronte|insalate in busta"},
    {"caffeine within about 200 mg", "200 mg di caffeina|caffeina[^.]*200 mg"},
};

QString contentPath(const char *name)
{
    return QStringLiteral(NIDORA_CONTENT_DIR "/") + QLatin1String(name);
}

// Parses one content file; on failure returns a null document and says why.
QJsonDocument parse(const char *name, QString *error)
{
    QFile file(contentPath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: %2 at offset %3")
                     .arg(file.fileName(), parseError.errorString())
                     .arg(parseError.offset);
        return {};
    }
    return doc;
}

int wordCount(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int words = 0;
    for (const QString &token : text.split(space, Qt::SkipEmptyParts)) {
        if (std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            ++words;
    }
    return words;
}

QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// A JSON number that the 16-bit integer fields can hold exactly.
bool isSmallInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d == static_cast<double>(static_cast<int>(d)) && d >= -32768 && d <= 32767;
}

// The first line of text longer than maxChars, or an empty string.
QString firstLongLine(const QString &text, int maxChars)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.size() > maxChars)
            return line;
    }
    return {};
}

} // namespace

class TestContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void progressiRecordLayout();
    void progressiOneRecordPerWeekInOrder();
    void progressiWordCount_data();
    void progressiWordCount();
    void progressiEveryWeekEndsWithTheSameGeneralNote();
    void progressiWarningSignSaysWhereToGo_data();
    void progressiWarningSignSaysWhereToGo();
    void progressiNoBirthAfterTermIsCalledNormal();
    void progressiNameTheAntiViolenceNumber_data();
    void progressiNameTheAntiViolenceNumber();
    void firstTrimesterNamesEveryFoodGroup_data();
    void firstTrimesterNamesEveryFoodGroup();
    void fishAlwaysComesWithTheMercuryLimit();
    void languageFaults_data();
    void languageFaults();

    void esamiRecordLayout();
    void esamiBoundsInsideTheBar();
    void esamiWeekCovered_data();
    void esamiWeekCovered();
    void esamiPeriodsDoNotOverlap();
    void esamiTextsFit_data();
    void esamiTextsFit();
    void esamiLastWeekTellsWhatFollowsTheDueDate();
    void esamiWeekEndsWithThePlanAgreedWithMidwifeOrDoctor_data();
    void esamiWeekEndsWithThePlanAgreedWithMidwifeOrDoctor();
    void esamiFluVaccineInEveryPeriod();
    void esamiCoombsAfterTheAntiDSaysWhy();
    void esamiThirdTrimesterScanOnIndication();
    void esamiCombinedTestFreeForAllFetalDnaByRegion();

    void noTextNamesABodyOrAnAddress_data();
    void noTextNamesABodyOrAnAddress();

    void settingsRecordLayout();
    void settingsTextsFit_data();
    void settingsTextsFit();
    void settingsCardListsTheEmergencyNumbers_data();
    void settingsCardListsTheEmergencyNumbers();

    void everyShippedTextIsRecorded();

private:
    // Weeks covered by each examination period, in stored order.
    QList<QPair<int, int>> periods() const;
    // The weekly texts in stored order.
    QList<QPair<int, QString>> texts() const;
    // The examination list of each period, with its first and last week.
    struct Period
    {
        int start;
        int end;
        QString esami;
    };
    QList<Period> periodTexts() const;

    QJsonArray m_esami;
    QJsonArray m_progressi;
    QJsonObject m_settings;
};

void TestContent::initTestCase()
{
    QString error;
    const QJsonDocument esami = parse("esami.json", &error);
    QVERIFY2(!esami.isNull(), qPrintable(error));
    QVERIFY2(esami.isArray(), "esami.json holds an array");
    m_esami = esami.array();

    const QJsonDocument progressi = parse("progressi.json", &error);
    QVERIFY2(!progressi.isNull(), qPrintable(error));
    QVERIFY2(progressi.isArray(), "progressi.json holds an array");
    m_progressi = progressi.array();

    const QJsonDocument settings = parse("settings.json", &error);
    QVERIFY2(!settings.isNull(), qPrintable(error));
    QVERIFY2(settings.isObject(), "settings.json holds one object");
    m_settings = settings.object();
}

QList<QPair<int, int>> TestContent::periods() const
{
    QList<QPair<int, int>> result;
    for (const QJsonValue &value : m_esami) {
        const QJsonObject record = value.toObject();
        result.append({record.value(QStringLiteral("weekstart")).toInt(),
                       record.value(QStringLiteral("weekend")).toInt()});
    }
    return result;
}

QList<TestContent::Period> TestContent::periodTexts() const
{
    QList<Period> result;
    for (const QJsonValue &value : m_esami) {
        const QJsonObject record = value.toObject();
        result.append({record.value(QStringLiteral("weekstart")).toInt(),
                       record.value(QStringLiteral("weekend")).toInt(),
                       record.value(QStringLiteral("esami")).toString()});
    }
    return result;
}

QList<QPair<int, QString>> TestContent::texts() const
{
    QList<QPair<int, QString>> result;
    for (const QJsonValue &value : m_progressi) {
        const QJsonObject record = value.toObject();
        result.append({record.value(QStringLiteral("settimana")).toInt(),
                       record.value(QStringLiteral("progressi")).toString()});
    }
    return result;
}

void TestContent::progressiRecordLayout()
{
    const QStringList expected{QStringLiteral("note"), QStringLiteral("progressi"),
                               QStringLiteral("settimana")};
    for (int i = 0; i < m_progressi.size(); ++i) {
        QVERIFY2(m_progressi.at(i).isObject(), qPrintable(QStringLiteral("record %1").arg(i)));
        const QJsonObject record = m_progressi.at(i).toObject();
        QCOMPARE(keysOf(record), expected);
        QVERIFY(isSmallInt(record.value(QStringLiteral("settimana"))));
        QVERIFY(record.value(QStringLiteral("progressi")).isString());
        // The notes belong to the mother.
        QCOMPARE(record.value(QStringLiteral("note")), QJsonValue(QString()));
    }
}

void TestContent::progressiOneRecordPerWeekInOrder()
{
    QCOMPARE(m_progressi.size(), LastWeek - FirstWeek + 1);
    for (int i = 0; i < m_progressi.size(); ++i) {
        const int week = m_progressi.at(i).toObject().value(QStringLiteral("settimana")).toInt();
        QCOMPARE(week, FirstWeek + i);
    }
}

void TestContent::progressiWordCount_data()
{
    QTest::addColumn<int>("week");
    for (int week = FirstWeek; week <= LastWeek; ++week)
        QTest::addRow("week %d", week) << week;
}

void TestContent::progressiWordCount()
{
    QFETCH(int, week);
    int found = 0;
    for (const QJsonValue &value : m_progressi) {
        const QJsonObject record = value.toObject();
        if (record.value(QStringLiteral("settimana")).toInt() != week)
            continue;
        ++found;
        const int words = wordCount(record.value(QStringLiteral("progressi")).toString());
        QVERIFY2(words >= MinWords && words <= MaxWords,
                 qPrintable(QStringLiteral("%1 words").arg(words)));
    }
    QCOMPARE(found, 1);
}

// Every week closes with one and the same paragraph: the texts are general
// and do not replace the midwife or the doctor who follow her.
void TestContent::progressiEveryWeekEndsWithTheSameGeneralNote()
{
    const auto all = texts();
    QVERIFY(!all.isEmpty());
    const QString footer = all.first().second.split(QStringLiteral("\n\n")).last();
    QVERIFY2(footer.startsWith(TextClosing), qPrintable(footer));
    QVERIFY(footer.contains(QStringLiteral("ostetrica")) && footer.contains(QStringLiteral("medico")));
    for (const auto &[week, text] : all) {
        QVERIFY2(text.endsWith(QStringLiteral("\n\n") + footer), qPrintable(QStringLiteral("week %1").arg(week)));
        QCOMPARE(text.count(TextClosing), 1);
    }
}

void TestContent::progressiWarningSignSaysWhereToGo_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("firstWeek");
    QTest::addColumn<int>("lastWeek");
    QTest::addColumn<int>("atLeast");
    for (const WarningSign &sign : WarningSigns)
        QTest::newRow(sign.name) << QString::fromUtf8(sign.pattern) << QString::fromUtf8(sign.where)
                                 << sign.firstWeek << sign.lastWeek << sign.atLeast;
}

// A paragraph that names a warning sign says in the same breath where to go:
// a mother who reads of bleeding or a headache with blurred sight must not be
// left to guess whether to wait for the next visit.
void TestContent::progressiWarningSignSaysWhereToGo()
{
    QFETCH(QString, pattern);
    QFETCH(QString, where);
    QFETCH(int, firstWeek);
    QFETCH(int, lastWeek);
    QFETCH(int, atLeast);
    const QRegularExpression sign(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression whereToGo(where, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(sign.isValid() && whereToGo.isValid());

    QSet<int> namedIn;
    for (const auto &[week, text] : texts()) {
        for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
            if (!sign.match(paragraph).hasMatch())
                continue;
            QVERIFY2(whereToGo.match(paragraph).hasMatch(),
                     qPrintable(QStringLiteral("week %1 names the sign without where to go: %2")
                                    .arg(week).arg(paragraph)));
            if (firstWeek <= week && week <= lastWeek)
                namedIn.insert(week);
        }
    }
    QVERIFY2(namedIn.size() >= atLeast, qPrintable(QStringLiteral("%1 text(s) of weeks %2-%3 name it")
                                                       .arg(namedIn.size()).arg(firstWeek).arg(lastWeek)));
}

// Term ends at 41 weeks and 6 days: a birth in the 42nd week is post-term and
// is watched, never normal.
void TestContent::progressiNoBirthAfterTermIsCalledNormal()
{
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?:;]\\s"));
    static const QRegularExpression postTerm(QStringLiteral("quarantadue|\\b42"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression normal(QStringLiteral("normal|fisiologic|regolare"),
                                           QRegularExpression::CaseInsensitiveOption);
    int postTermSentences = 0;
    for (const auto &[week, text] : texts()) {
        for (const QString &sentence : text.split(sentenceEnd)) {
            if (!postTerm.match(sentence).hasMatch())
                continue;
            ++postTermSentences;
            QVERIFY2(!normal.match(sentence).hasMatch(),
                     qPrintable(QStringLiteral("week %1: %2").arg(week).arg(sentence)));
        }
    }
    // The last week still speaks of what happens after 41 weeks.
    QVERIFY(postTermSentences > 0);
}

void TestContent::progressiNameTheAntiViolenceNumber_data()
{
    QTest::addColumn<int>("firstWeek");
    QTest::addColumn<int>("lastWeek");
    QTest::newRow("first trimester") << FirstWeek << 13;
    QTest::newRow("third trimester") << 28 << LastWeek;
}

void TestContent::progressiNameTheAntiViolenceNumber()
{
    QFETCH(int, firstWeek);
    QFETCH(int, lastWeek);
    const auto all = texts();
    const bool named = std::any_of(all.begin(), all.end(), [&](const QPair<int, QString> &t) {
        return firstWeek <= t.first && t.first <= lastWeek && t.second.contains(QStringLiteral("1522"));
    });
    QVERIFY(named);
}

void TestContent::firstTrimesterNamesEveryFoodGroup_data()
{
    QTest::addColumn<QString>("pattern");
    for (const FoodGroup &group : FoodGroups)
        QTest::newRow(group.name) << QString::fromUtf8(group.pattern);
}

// The foods to avoid reach her when the risk begins: some text of the first
// trimester names each group of the Ministry's table.
void TestContent::firstTrimesterNamesEveryFoodGroup()
{
    QFETCH(QString, pattern);
    const QRegularExpression group(pattern, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(group.isValid());
    QStringList weeks;
    for (const auto &[week, text] : texts()) {
        if (week <= 13 && group.match(text).hasMatch())
            weeks << QString::number(week);
    }
    QVERIFY2(!weeks.isEmpty(), "named in no week from 1 to 13");
}

// Fish is good for her, but large predators carry mercury: a text that
// recommends fish also says how little of them.
void TestContent::fishAlwaysComesWithTheMercuryLimit()
{
    // Fish named to be avoided (raw, smoked, undercooked) is no advice to eat it.
    static const QRegularExpression fish(QStringLiteral("\\bpesce\\b(?! crudo| affumicato| poco cotto| spada)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression predators(QStringLiteral("pesce spada|squalo|tonno"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("(?:al massimo|non più di)[^.]*(?:porzion|\\d+ g)[^.]*settimana"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList all;
    for (const auto &[week, text] : texts())
        all << text;
    for (const Period &period : periodTexts())
        all << period.esami;
    int advised = 0;
    for (const QString &text : std::as_const(all)) {
        if (!fish.match(text).hasMatch())
            continue;
        ++advised;
        QVERIFY2(predators.match(text).hasMatch() && limit.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("mercurio")), qPrintable(text));
    }
    QVERIFY(advised > 0);
}

void TestContent::languageFaults_data()
{
    QTest::addColumn<QString>("pattern");
    // She is Rh negativa; the partner may be Rh negativo.
    QTest::newRow("woman called Rh negativo") << QStringLiteral("(?:sei|se|donna|madre) Rh negativo");
    QTest::newRow("baby talk") << QStringLiteral("sederino");
    QTest::newRow("telegraphic line") << QStringLiteral("il piano finale lo concordi|urinocoltura senza disturbi");
    QTest::newRow("notes in the notes") << QStringLiteral("annota nelle note");
    // "13ª" is read by many as 12+6: a window of weeks is given in weeks and days.
    QTest::newRow("ordinal range") << QStringLiteral("\\(\\d+ª-\\d+ª\\)");
}

void TestContent::languageFaults()
{
    QFETCH(QString, pattern);
    const QRegularExpression fault(pattern, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(fault.isValid());
    QStringList all;
    for (const auto &[week, text] : texts())
        all << text;
    for (const Period &period : periodTexts())
        all << period.esami;
    all << m_settings.value(QStringLiteral("contatti")).toString();
    for (const QString &text : std::as_const(all)) {
        const QRegularExpressionMatch match = fault.match(text);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
    }
}

void TestContent::esamiRecordLayout()
{
    const QStringList expected{QStringLiteral("esami"), QStringLiteral("note"),
                               QStringLiteral("titolo"), QStringLiteral("weekend"),
                               QStringLiteral("weekstart")};
    QVERIFY(!m_esami.isEmpty());
    for (int i = 0; i < m_esami.size(); ++i) {
        QVERIFY2(m_esami.at(i).isObject(), qPrintable(QStringLiteral("record %1").arg(i)));
        const QJsonObject record = m_esami.at(i).toObject();
        QCOMPARE(keysOf(record), expected);
        QVERIFY(isSmallInt(record.value(QStringLiteral("weekstart"))));
        QVERIFY(isSmallInt(record.value(QStringLiteral("weekend"))));
        QVERIFY(!record.value(QStringLiteral("titolo")).toString().trimmed().isEmpty());
        const QStringList lines = record.value(QStringLiteral("esami")).toString().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(!line.trimmed().isEmpty(), "one examination per line, no blank lines");
        QCOMPARE(record.value(QStringLiteral("note")), QJsonValue(QString()));
    }
}

void TestContent::esamiBoundsInsideTheBar()
{
    for (const auto &[start, end] : periods()) {
        const QByteArray period = QByteArray::number(start) + '-' + QByteArray::number(end);
        QVERIFY2(start >= FirstWeek && start <= end && end <= LastWeek, period.constData());
    }
}

void TestContent::esamiWeekCovered_data()
{
    QTest::addColumn<int>("week");
    for (int week = FirstWeek; week <= LastWeek; ++week)
        QTest::addRow("week %d", week) << week;
}

void TestContent::esamiWeekCovered()
{
    QFETCH(int, week);
    const auto all = periods();
    const bool covered = std::any_of(all.begin(), all.end(), [week](const QPair<int, int> &p) {
        return p.first <= week && week <= p.second;
    });
    QVERIFY(covered);
}

// The main window shows only the first period that covers the selected week;
// a second period on the same week would reach the mother only on paper.
void TestContent::esamiPeriodsDoNotOverlap()
{
    QSet<int> seen;
    for (const auto &[start, end] : periods()) {
        for (int week = start; week <= end; ++week) {
            QVERIFY2(!seen.contains(week), qPrintable(QStringLiteral("week %1").arg(week)));
            seen.insert(week);
        }
    }
}

void TestContent::esamiTextsFit_data()
{
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("esami");
    for (const QJsonValue &value : m_esami) {
        const QJsonObject record = value.toObject();
        const QString titolo = record.value(QStringLiteral("titolo")).toString();
        QTest::newRow(titolo.toUtf8().constData())
            << titolo << record.value(QStringLiteral("esami")).toString();
    }
}

void TestContent::esamiTextsFit()
{
    QFETCH(QString, titolo);
    QFETCH(QString, esami);
    QVERIFY(titolo.size() <= TitoloFieldSize);
    QVERIFY2(titolo.size() <= PeriodTitleChars, "wider than the title label of the main window");
    QVERIFY2(esami.count(QLatin1Char('\n')) + 1 <= EsamiLines, "more lines than the report prints");
    const QString longLine = firstLongLine(esami, EsamiChars);
    QVERIFY2(longLine.isEmpty(), qPrintable(QStringLiteral("cut on the report: ") + longLine));
}

// The bar stops at week 40, so a mother past her due date is shown week 40:
// the checks that start after week 40 must be found there.
void TestContent::esamiLastWeekTellsWhatFollowsTheDueDate()
{
    QString text;
    for (const QJsonValue &value : m_esami) {
        const QJsonObject record = value.toObject();
        if (record.value(QStringLiteral("weekstart")).toInt() <= LastWeek
            && record.value(QStringLiteral("weekend")).toInt() >= LastWeek) {
            text = record.value(QStringLiteral("esami")).toString();
            break;
        }
    }
    QVERIFY(text.contains(QStringLiteral("41ª")));
    QVERIFY(text.contains(QStringLiteral("cardiotocografia"), Qt::CaseInsensitive));
}

void TestContent::esamiWeekEndsWithThePlanAgreedWithMidwifeOrDoctor_data()
{
    QTest::addColumn<int>("week");
    for (int week = FirstWeek; week <= LastWeek; ++week)
        QTest::addRow("week %d", week) << week;
}

// Whatever week the bar shows, the examination panel (the first period that
// covers the week, as the filter finds it) and the printed list end with the
// line saying the list is general and the plan is agreed with her midwife or
// doctor.
void TestContent::esamiWeekEndsWithThePlanAgreedWithMidwifeOrDoctor()
{
    QFETCH(int, week);
    for (const QJsonValue &value : m_esami) {
        const QJsonObject record = value.toObject();
        if (record.value(QStringLiteral("weekstart")).toInt() > week
            || record.value(QStringLiteral("weekend")).toInt() < week)
            continue;
        const QString last = record.value(QStringLiteral("esami")).toString().split(QLatin1Char('\n')).last();
        QVERIFY2(last.startsWith(PeriodClosing), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("ostetrica")), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("medico")), qPrintable(last));
        return;
    }
    QFAIL("no period covers the week");
}

// Flu vaccination is offered in any trimester: whatever week she reaches in
// the flu season, the panel names it.
void TestContent::esamiFluVaccineInEveryPeriod()
{
    for (const Period &period : periodTexts())
        QVERIFY2(period.esami.contains(QStringLiteral("antinfluenzale")),
                 qPrintable(QStringLiteral("%1-%2").arg(period.start).arg(period.end)));
}

// After the anti-D at 28 weeks the indirect Coombs test stays positive for
// weeks and cannot tell the injected antibodies from her own: no later line
// asks for it without saying so.
void TestContent::esamiCoombsAfterTheAntiDSaysWhy()
{
    int routineAntiD = 0;
    for (const Period &period : periodTexts()) {
        for (const QString &line : period.esami.split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("anti-D a 28 settimane"), Qt::CaseInsensitive))
                ++routineAntiD;
            if (period.start > 32 && line.contains(QStringLiteral("Coombs")))
                QVERIFY2(line.contains(QStringLiteral("anti-D")), qPrintable(line));
        }
    }
    QCOMPARE(routineAntiD, 1);
}

// Under the 2017 essential levels of care the third-trimester scan is free
// only on clinical indication.
void TestContent::esamiThirdTrimesterScanOnIndication()
{
    int lines = 0;
    for (const Period &period : periodTexts()) {
        for (const QString &line : period.esami.split(QLatin1Char('\n'))) {
            if (!line.contains(QStringLiteral("terzo trimestre"), Qt::CaseInsensitive))
                continue;
            ++lines;
            QVERIFY2(!line.contains(QStringLiteral("esent"), Qt::CaseInsensitive), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("indicazione")), qPrintable(line));
        }
    }
    QCOMPARE(lines, 1);
}

// The combined test is free for every woman whatever her age; only the
// fetal DNA test depends on the Region. Two lines, each saying its own.
void TestContent::esamiCombinedTestFreeForAllFetalDnaByRegion()
{
    const QStringList lines = periodTexts().value(0).esami.split(QLatin1Char('\n'));
    const auto lineWith = [&lines](const QString &what) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(what); });
        return it == lines.end() ? QString() : *it;
    };
    const QString combined = lineWith(QStringLiteral("combinato"));
    const QString dna = lineWith(QStringLiteral("DNA fetale"));
    QVERIFY2(combined.contains(QStringLiteral("gratuito per tutte")) && !combined.contains(QStringLiteral("Regione")),
             qPrintable(combined));
    QVERIFY2(combined.contains(QStringLiteral("11+0")) && combined.contains(QStringLiteral("13+6")), qPrintable(combined));
    QVERIFY2(dna != combined && dna.contains(QStringLiteral("Regione")), qPrintable(dna));
}

void TestContent::noTextNamesABodyOrAnAddress_data()
{
    QTest::addColumn<QString>("pattern");
    // The social security body is named generically, as the mother may be
    // covered by another one; the texts carry no web or mail address.
    QTest::newRow("social security body") << QStringLiteral("\\bINPS\\b");
    QTest::newRow("web address") << QStringLiteral("https?:|www\\.|\\.it\\b|\\.com\\b");
    QTest::newRow("mail address") << QStringLiteral("\\S@\\S");
}

void TestContent::noTextNamesABodyOrAnAddress()
{
    QFETCH(QString, pattern);
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(re.isValid());
    QStringList all;
    for (const auto &[week, text] : texts())
        all << text;
    for (const QJsonValue &value : m_esami)
        all << value.toObject().value(QStringLiteral("esami")).toString();
    for (const QString &key : m_settings.keys())
        all << m_settings.value(key).toString();
    for (const QString &text : std::as_const(all)) {
        const QRegularExpressionMatch match = re.match(text);
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
    }
}

void TestContent::settingsRecordLayout()
{
    const QStringList expected{QStringLiteral("contatti"), QStringLiteral("report"),
                               QStringLiteral("titolo")};
    QCOMPARE(keysOf(m_settings), expected);
    for (const QString &key : expected) {
        QVERIFY2(m_settings.value(key).isString(), qPrintable(key));
        QVERIFY2(!m_settings.value(key).toString().trimmed().isEmpty(), qPrintable(key));
    }
}

void TestContent::settingsTextsFit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxChars");
    QTest::newRow("report title") << QStringLiteral("titolo") << 1 << ReportTitleChars;
    QTest::newRow("report heading") << QStringLiteral("report") << ReportLines << ReportChars;
    QTest::newRow("contact card") << QStringLiteral("contatti") << ContattiLines << ContattiChars;
}

void TestContent::settingsTextsFit()
{
    QFETCH(QString, key);
    QFETCH(int, maxLines);
    QFETCH(int, maxChars);
    const QString text = m_settings.value(key).toString();
    QVERIFY(text.count(QLatin1Char('\n')) + 1 <= maxLines);
    const QString longLine = firstLongLine(text, maxChars);
    QVERIFY2(longLine.isEmpty(), qPrintable(longLine));
    if (key == QLatin1String("titolo"))
        QVERIFY(text.size() <= TitoloFieldSize);
}

void TestContent::settingsCardListsTheEmergencyNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("single emergency number") << QStringLiteral("112");
    QTest::newRow("anti-violence number") << QStringLiteral("1522");
    QTest::newRow("out-of-hours doctor") << QStringLiteral("116117");
}

void TestContent::settingsCardListsTheEmergencyNumbers()
{
    QFETCH(QString, number);
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList numbers;
    auto it = digits.globalMatch(m_settings.value(QStringLiteral("contatti")).toString());
    while (it.hasNext())
        numbers << it.next().captured();
    QVERIFY2(numbers.contains(number), qPrintable(numbers.join(QLatin1Char(' '))));
}

// A table file made by this version keeps its texts up to date at the next
// version's start only if that version knows them as shipped: every text is
// recorded in shipped.json (tables/content/shipped.py does it), and so is,
// under "current", the hash of each text shipped now, by which a start finds
// a file up to date without reading the texts.
void TestContent::everyShippedTextIsRecorded()
{
    QString error;
    const QJsonDocument doc = parse("shipped.json", &error);
    QVERIFY2(doc.isObject(), qPrintable(error));
    const QJsonObject shipped = doc.object();
    const QJsonObject current = shipped.value(QStringLiteral("current")).toObject();
    QHash<QString, int> records;
    auto check = [&](const QString &section, const QString &key, const QString &text) {
        ++records[section];
        auto hash = [&text](QCryptographicHash::Algorithm algorithm) {
            return QJsonValue(QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex()));
        };
        return shipped.value(section).toObject().value(key).toArray().contains(hash(QCryptographicHash::Sha256))
            && current.value(section).toObject().value(key) == hash(QCryptographicHash::Blake2b_256);
    };
    const QString hint = QStringLiteral(" is not in shipped.json as the current text: run tables/content/shipped.py");
    for (const Period &period : periodTexts()) {
        const QString key = QStringLiteral("%1-%2").arg(period.start).arg(period.end);
        QVERIFY2(check(QStringLiteral("esami"), key, period.esami), qPrintable(QStringLiteral("period ") + key + hint));
    }
    for (const auto &[week, text] : texts())
        QVERIFY2(check(QStringLiteral("progressi"), QString::number(week), text),
                 qPrintable(QStringLiteral("week %1").arg(week) + hint));
    QVERIFY2(check(QStringLiteral("contatti"), QString(), m_settings.value(QStringLiteral("contatti")).toString()),
             qPrintable(QStringLiteral("contact card") + hint));
    // No current hash is left of a record no longer shipped.
    QCOMPARE(current.size(), records.size());
    for (auto it = current.begin(); it != current.end(); ++it)
        QVERIFY2(it.value().toObject().size() == records.value(it.key()),
                 qPrintable(it.key() + QStringLiteral(": a record no longer shipped has a current hash: "
                                                      "run tables/content/shipped.py")));
}

QTEST_GUILESS_MAIN(TestContent)
#include "tst_content.moc"
