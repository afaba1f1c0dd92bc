// Checks the reference content that fills the tables on first start: the
// examination periods, the weekly progress texts and the starting texts of
// the settings record. Reads the JSON files straight from the source tree.

#include <algorithm>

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
const QRegularExpression WhereToGo(QStringLiteral("pronto soccorso|\\b112\\b"),
                                   QRegularExpression::CaseInsensitiveOption);
// The line that closes every examination period and every weekly text that
// names a warning sign: the advice is general, her own plan is agreed with
// the people who follow her.
const QString PeriodClosing = QStringLiteral("Indicazioni generali:");
const QString TextClosing = QStringLiteral("Informazioni generali:");

// The warning signs the weekly texts must name, each with the weeks in which
// at least one text names it.
struct WarningSign
{
    const char *name;
    const char *pattern;
    int firstWeek;
    int lastWeek;
};

const WarningSign WarningSigns[] = {
    {"bleeding", "perdit[ae] di sangue|perdi (?:liquido o )?sangue|perdita abbondante", 3, 13},
    {"strong pain", "dolore forte|forte dolore", 3, 13},
    {"headache or disturbed sight", "mal di testa forte|forte mal di testa|disturbi della vista", 20, 40},
    {"fever", "febbre", FirstWeek, LastWeek},
    {"breathlessness or chest pain", "fiato corto improvviso|dolore al petto", FirstWeek, LastWeek},
    {"waters breaking", "rompono le acque|perdi liquido|perdita di liquido", 22, 40},
    {"fewer movements", "si muove meno|movimenti del bambino ridotti|se diminuiscono", 28, 40},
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
    void progressiFirstWeekSaysTheAdviceIsGeneral();
    void progressiWarningSignSaysWhereToGo_data();
    void progressiWarningSignSaysWhereToGo();
    void progressiTextWithAWarningEndsSayingItIsGeneral();
    void progressiNoBirthAfterTermIsCalledNormal();
    void progressiNameTheAntiViolenceNumber();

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

    void noTextNamesABodyOrAnAddress_data();
    void noTextNamesABodyOrAnAddress();

    void settingsRecordLayout();
    void settingsTextsFit_data();
    void settingsTextsFit();
    void settingsCardListsTheEmergencyNumbers_data();
    void settingsCardListsTheEmergencyNumbers();

private:
    // Weeks covered by each examination period, in stored order.
    QList<QPair<int, int>> periods() const;
    // The weekly texts in stored order.
    QList<QPair<int, QString>> texts() const;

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

void TestContent::progressiFirstWeekSaysTheAdviceIsGeneral()
{
    QVERIFY(!m_progressi.isEmpty());
    const QString first = m_progressi.first().toObject().value(QStringLiteral("progressi")).toString();
    QVERIFY(first.contains(QStringLiteral("generali")));
    QVERIFY(first.contains(QStringLiteral("del ginecologo o dell'ostetrica")));
}

void TestContent::progressiWarningSignSaysWhereToGo_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("firstWeek");
    QTest::addColumn<int>("lastWeek");
    for (const WarningSign &sign : WarningSigns)
        QTest::newRow(sign.name) << QString::fromUtf8(sign.pattern) << sign.firstWeek << sign.lastWeek;
}

// A paragraph that names a warning sign says in the same breath where to go:
// a mother who reads of bleeding or a headache with blurred sight must not be
// left to guess whether to wait for the next visit.
void TestContent::progressiWarningSignSaysWhereToGo()
{
    QFETCH(QString, pattern);
    QFETCH(int, firstWeek);
    QFETCH(int, lastWeek);
    const QRegularExpression sign(pattern, QRegularExpression::CaseInsensitiveOption);
    QVERIFY(sign.isValid());

    QList<int> namedIn;
    for (const auto &[week, text] : texts()) {
        for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
            if (!sign.match(paragraph).hasMatch())
                continue;
            namedIn.append(week);
            QVERIFY2(WhereToGo.match(paragraph).hasMatch(),
                     qPrintable(QStringLiteral("week %1 names the sign without where to go: %2")
                                    .arg(week).arg(paragraph)));
        }
    }
    const bool inItsWeeks = std::any_of(namedIn.begin(), namedIn.end(), [&](int week) {
        return firstWeek <= week && week <= lastWeek;
    });
    QVERIFY2(inItsWeeks, qPrintable(QStringLiteral("no text of weeks %1-%2 names it")
                                        .arg(firstWeek).arg(lastWeek)));
}

void TestContent::progressiTextWithAWarningEndsSayingItIsGeneral()
{
    for (const auto &[week, text] : texts()) {
        const bool warns = std::any_of(std::begin(WarningSigns), std::end(WarningSigns),
                                       [&text = text](const WarningSign &sign) {
            const QRegularExpression re(QString::fromUtf8(sign.pattern),
                                        QRegularExpression::CaseInsensitiveOption);
            return re.match(text).hasMatch();
        });
        if (!warns)
            continue;
        const QString last = text.split(QStringLiteral("\n\n")).last();
        QVERIFY2(last.startsWith(TextClosing), qPrintable(QStringLiteral("week %1").arg(week)));
        QVERIFY2(last.contains(QStringLiteral("ostetrica")) && last.contains(QStringLiteral("medico")),
                 qPrintable(QStringLiteral("week %1").arg(week)));
    }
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

void TestContent::progressiNameTheAntiViolenceNumber()
{
    const auto all = texts();
    const bool named = std::any_of(all.begin(), all.end(), [](const QPair<int, QString> &t) {
        return t.second.contains(QStringLiteral("1522"));
    });
    QVERIFY(named);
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

QTEST_GUILESS_MAIN(TestContent)
#include "tst_content.moc"
