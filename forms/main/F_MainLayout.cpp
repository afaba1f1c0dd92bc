// The controls of the main window, their places, texts, fonts and colours.
#include "F_Main.h"
#include "DataSetCommands.h"

#include "CalendarExport.h"
#include "Colours.h"
#include "DataSource.h"
#include "NidoraData.h"
#include "DatePicker.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBText.h"
#include "FieldDataLink.h"
#include "FocusFrame.h"
#include "Fonts.h"
#include "Glyph.h"
#include "Image.h"
#include "Label.h"
#include "Place.h"
#include "ProportionalLayout.h"
#include "TrackBar.h"
#include "WeekScale.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

const QString kSans = QStringLiteral("MS Sans Serif");
constexpr int kClientWidth = 1015;
constexpr int kClientHeight = 671;

// Where the trimesters meet: half-way between the last week of one and the
// first of the next.
constexpr int kFirstTrimesterEnd = 13;
constexpr int kSecondTrimesterEnd = 27;

void setColour(QWidget *widget, const QColor &colour)
{
    Colours::fix(widget, QPalette::Base, QPalette::Text, colour);
}

} // namespace

void TFNidora::createControls()
{
    setObjectName(QStringLiteral("FNidora"));
    setWindowTitle(QStringLiteral("Nidora - dedicato a tutte le future mamme, dal team Nidora "
                                  "con la consulenza di un medico ostetrico"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nidora.png")));
    // The client area of a 1023 x 705 window with the usual frame (4-pixel
    // borders, 30-pixel title bar); centred on the screen when shown.
    resize(kClientWidth, kClientHeight);
    setFont(defaultFormFont());
    Colours::fix(this, QPalette::Window, QPalette::WindowText, QColor(245, 180, 120));
    setAutoFillBackground(true);

    const QFont title = formFont(kSans, 14, true);
    const QFont big = formFont(kSans, 12);
    const QFont bigBold = formFont(kSans, 12, true);
    const QFont memo = formFont(kSans, 10);
    const QFont smallBold = formFont(kSans, 8, true);

    auto label = [this](const char *name, const QString &text, int x, int y, const QFont &font) {
        auto *l = new Label(QString(), this);
        l->setFont(font);
        l->setText(text);
        return place(l, name, x, y);
    };
    auto button = [this](const char *name, const QString &text, const QString &glyph, int x, int y, int w) {
        auto *b = new QPushButton(glyphIcon(glyph), text, this);
        return place(b, name, x, y, w, 25);
    };

    // Header and dating area.
    Label2 = label("Label2", QStringLiteral("Nidora 1.7 - a cura del team Nidora"), 16, 8, title);
    BBInfo = button("BBInfo", QStringLiteral("Info e Riconoscimenti"), QStringLiteral(":/glyphs/info.xpm"), 376, 8, 137);
    BBContatti = button("BBContatti", QStringLiteral("Contatti"), QStringLiteral(":/glyphs/contacts.xpm"), 520, 8, 75);
    Label3 = label("Label3", QStringLiteral("Mamma:"), 24, 40, bigBold);
    DBEMamma = place(new DBEdit(this), "DBEMamma", 96, 40, 497, 28);
    DBEMamma->setFont(bigBold);
    DBEMamma->bind(m_data->DSNidora, QStringLiteral("Nominativo"));
    DBEMamma->setAccessibleName(QStringLiteral("Mamma"));
    Label1 = label("Label1", QStringLiteral("Data Ultima Mestruazione"), 24, 72, bigBold);
    DMestruazione = place(new DatePicker(this), "DMestruazione", 272, 72, 121, 28);
    DMestruazione->setFont(big);
    DMestruazione->setAccessibleName(QStringLiteral("Data ultima mestruazione"));
    Label5 = label("Label5", QStringLiteral("Settimana:"), 24, 96, bigBold);
    Lsettimane = label("Lsettimane", QStringLiteral("LSettimane"), 112, 96, big);
    Label6 = label("Label6", QStringLiteral("Giorni:"), 144, 96, bigBold);
    Lgiorni = label("Lgiorni", QStringLiteral("LGiorni"), 200, 96, big);
    Label7 = label("Label7", QStringLiteral("Data Presunta Parto:"), 24, 120, bigBold);
    Ldpp = label("Ldpp", QStringLiteral("99/99/9999"), 200, 120, big);
    LDayLeft = label("LDayLeft", QStringLiteral("GGG"), 304, 120, big);
    Label19 = label("Label19", QStringLiteral("Giorni "), 352, 120, bigBold);
    Label4 = label("Label4", QStringLiteral("Settimana Dal Concepimento:"), 224, 176, bigBold);
    LConcepimento = label("LConcepimento", QStringLiteral("LConcepimento"), 480, 176, big);
    // Under the picker, where no other control stands; seen only while no
    // usable date of last period is stored.
    LDumNonImpostata = label("LDumNonImpostata", QStringLiteral("Data non impostata: sceglila qui sopra"), 272, 101,
                             smallBold);
    if (!Colours::highContrast()) {
        QPalette warning = LDumNonImpostata->palette();
        warning.setColor(QPalette::WindowText, QColor(150, 0, 0));
        LDumNonImpostata->setPalette(warning);
    }
    LDumNonImpostata->setVisible(false);
    // A screen reader reads each figure with its caption.
    Lsettimane->setAccessibleCaption(QStringLiteral("Settimana"));
    Lgiorni->setAccessibleCaption(QStringLiteral("Giorni"));
    Ldpp->setAccessibleCaption(QStringLiteral("Data presunta parto"));
    LDayLeft->setAccessibleCaption(QStringLiteral("Giorni"), true);
    LConcepimento->setAccessibleCaption(QStringLiteral("Settimana dal concepimento"));

    // Pictures.
    Image1 = place(new Image(QStringLiteral(":/images/basket.jpg"), this), "Image1", 616, 24);
    Image2 = place(new Image(QStringLiteral(":/images/twins.jpg"), this), "Image2", 832, 24);
    Image3 = place(new Image(QStringLiteral(":/images/logo.bmp"), this), "Image3", 424, 72);
    Image4 = place(new Image(QStringLiteral(":/images/egg.jpg"), this), "Image4", 24, 152);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setAccessibleName(QStringLiteral("Info e Riconoscimenti"));

    // Week bar, its scale above and the trimester strip below.
    TBSettimane = place(new TrackBar(this), "TBSettimane", 232, 222, 769, 33);
    TBSettimane->setRange(1, 40);
    TBSettimane->setValue(1);
    TBSettimane->setAccessibleName(QStringLiteral("Settimana"));
    TBSettimane->setValueText(QStringLiteral("Settimana %1"));
    Label14 = place(new WeekScale(TBSettimane, this), "Label14", TBSettimane->x(), 208, TBSettimane->width(), 13);
    Label15 = label("Label15", QStringLiteral("|                               1° Trimestre                           |"),
                    240, 256, defaultFormFont());
    Label15->setBackground(QColor(255, 255, 128));
    Label17 = label("Label17",
                    QStringLiteral("                               2° Trimestre                                       |"),
                    474, 256, defaultFormFont());
    Label17->setBackground(QColor(241, 115, 92));
    Label18 = label("Label18",
                    QStringLiteral("                             3° Trimestre                                   |"), 743,
                    256, defaultFormFont());
    Label18->setBackground(QColor(255, 0, 0));
    alignWeekStrip();

    // Examinations column.
    const QColor pink(255, 128, 255);
    const QColor aqua(0, 255, 255);
    const QColor straw(236, 234, 168);
    auto memoBox = [&](const char *name, DataSource *source, const char *field, int x, int y, int w, int h,
                       const QColor &colour, bool readOnly, bool scrollBar) {
        auto *m = place(new DBMemo(this), name, x, y, w, h);
        m->setFont(memo);
        setColour(m, colour);
        m->setBoundReadOnly(readOnly);
        if (scrollBar)
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->bind(source, QLatin1String(field));
        return m;
    };
    Label8 = label("Label8", QStringLiteral("Analisi consigliate"), 8, 272, bigBold);
    DBMemo1 = memoBox("DBMemo1", m_data->DSEsami, "Esami", 8, 296, 297, 225, pink, true, true);
    Label13 = label("Label13", QStringLiteral("Annotazioni per :"), 8, 528, smallBold);
    DBText1 = place(new DBText(this), "DBText1", 8, 542, 217, 17);
    DBText1->setFont(smallBold);
    DBText1->bind(m_data->DSEsami, QStringLiteral("Titolo"));
    DBText1->setAccessibleDescription(QStringLiteral("Annotazioni per"));
    BBStampa = button("BBStampa", QStringLiteral("Stampa"), QStringLiteral(":/glyphs/print.xpm"), 232, 528, 67);
    DBMemo4 = memoBox("DBMemo4", m_data->DSEsami, "Note", 8, 560, 297, 105, pink, false, false);
    DBMemo1->setAccessibleName(QStringLiteral("Analisi consigliate"));
    DBMemo4->setAccessibleName(QStringLiteral("Annotazioni sul periodo"));

    // Progress column.
    Label9 = label("Label9", QStringLiteral("Progressi Gravidanza"), 312, 272, bigBold);
    DBMemo2 = memoBox("DBMemo2", m_data->DSProgressi, "Progressi", 312, 296, 337, 225, aqua, true, true);
    Label12 = label("Label12", QStringLiteral("Annota qui tuoi progressi:"), 408, 536, smallBold);
    DBMemo5 = memoBox("DBMemo5", m_data->DSProgressi, "Note", 312, 560, 337, 105, aqua, false, true);
    DBMemo2->setAccessibleName(QStringLiteral("Progressi gravidanza"));
    DBMemo5->setAccessibleName(QStringLiteral("Annota qui tuoi progressi"));
    // A note typed where no record is shown would start a record no week
    // ever selects: the notes panels take typing only over a record.
    DBMemo4->dataLink()->setRequiresRecord(true);
    DBMemo5->dataLink()->setRequiresRecord(true);

    // Appointments column.
    Label10 = label("Label10", QStringLiteral("Visite Prenotate:"), 664, 272, bigBold);
    DBGrid1 = place(new DBGrid(this), "DBGrid1", 656, 296, 345, 225);
    DBGrid1->setFont(memo);
    setColour(DBGrid1, straw);
    DBGrid1->setDataSource(m_data->DSPrenotazioni);
    DBGrid1->setColumns({{QStringLiteral("Data"), QStringLiteral("Data"), -1},
                         {QStringLiteral("Appuntamento"), QStringLiteral("Appuntamento"), 244}});
    DBGrid1->setAccessibleName(QStringLiteral("Visite prenotate"));
    BBNew = button("BBNew", QStringLiteral("Nuovo"), QStringLiteral(":/glyphs/new.xpm"), 712, 528, 73);
    DTPAppuntamento = place(new DatePicker(this), "DTPAppuntamento", 816, 528, 89, 24);
    // The picker's drop-down button leaves a little less room than the
    // layout was drawn for: the digits sit a shade closer to fit.
    QFont pickerFont = memo;
    pickerFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    DTPAppuntamento->setFont(pickerFont);
    DTPAppuntamento->setAccessibleName(QStringLiteral("Data nuovo appuntamento"));
    BBCancella = button("BBCancella", QStringLiteral("Cancella"), QStringLiteral(":/glyphs/delete.xpm"), 928, 528, 75);
    Label11 = label("Label11", QStringLiteral("Note:"), 656, 536, smallBold);
    DBMemo3 = memoBox("DBMemo3", m_data->DSPrenotazioni, "Note", 656, 560, 345, 105, straw, false, false);
    DBMemo3->setAccessibleName(QStringLiteral("Note"));
    CalendarExport::installMenu(this, DBGrid1);

    // Contact card, over the two pictures when shown.
    DBMEBiglietto = place(new DBMemo(this), "DBMEBiglietto", 600, 8, 401, 161);
    DBMEBiglietto->setBoundReadOnly(true);
    DBMEBiglietto->bind(m_data->DSNidora, QStringLiteral("Contatti"));
    DBMEBiglietto->setAccessibleName(QStringLiteral("Contatti"));
    DBMEBiglietto->hide();
    DBMEBiglietto->raise();

    // Pop-up menu of the examination list.
    PMSetup = new QMenu(this);
    PMSetup->setObjectName(QStringLiteral("PMSetup"));
    ModificaAnalisi1 = PMSetup->addAction(QStringLiteral("Setup"));
    ModificaAnalisi1->setObjectName(QStringLiteral("ModificaAnalisi1"));
    DBMemo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBMemo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PMSetup->popup(DBMemo1->mapToGlobal(pos)); });

    createDatingControls();
    createJournalControls();
    m_dataSetActions = DataSetCommands::install(this);
    createLastPeriodCheck();
    createShortcuts();
    createAccessibleTexts();

    // Tab order; the week bar has the focus when the window opens.
    const QList<QWidget *> order{TBSettimane, DBMemo2,  DBMemo5,  DBMemo4,   BBStampa,
                                 DBGrid1,     DTPAppuntamento, DBMemo3, BBNew, BBCancella,
                                 DBEMamma,    DMestruazione, BBContatti, BBInfo, DBMEBiglietto, DBMemo1};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    TBSettimane->setFocus();
    FocusFrame::follow(this);
    m_layout = new ProportionalLayout(this, QSize(kClientWidth, kClientHeight));
}

void TFNidora::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    alignWeekStrip();
}

// Lays the trimester strip under the bar's ticks: the strip runs from the
// tick of week 1 to that of week 40, each bar of its texts centred on a tick
// or half-way between the last week of a trimester and the first of the next.
void TFNidora::alignWeekStrip()
{
    auto tick = [this](qreal week) {
        const int whole = int(week);
        const qreal at = TBSettimane->x() + WeekScale::tickCentre(TBSettimane, whole);
        if (week == whole)
            return at;
        const qreal next = TBSettimane->x() + WeekScale::tickCentre(TBSettimane, whole + 1);
        return at + (next - at) * (week - whole);
    };
    const qreal halfBar = QFontMetricsF(Label15->font()).horizontalAdvance(QLatin1Char('|')) / 2;
    const int start = qRound(tick(TBSettimane->minimum()) - halfBar);
    const int first = qRound(tick(kFirstTrimesterEnd + 0.5) + halfBar);
    const int second = qRound(tick(kSecondTrimesterEnd + 0.5) + halfBar);
    const int end = qRound(tick(TBSettimane->maximum()) + halfBar);
    Label15->move(start, Label15->y());
    Label15->fitTextToWidth(first - start);
    Label17->move(first, Label17->y());
    Label17->fitTextToWidth(second - first);
    Label18->move(second, Label18->y());
    Label18->fitTextToWidth(end - second);
}

// Sizes the window to fit the screen's free area and the font size, the
// layout in proportion (once, as it opens), and centres it, frame included, on the screen it opens on.
void TFNidora::centreOnScreen()
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // The frame is not known before the window is first mapped: the usual one.
    const QMargins margins = outer.size() == inner.size()
                                 ? QMargins(4, 30, 4, 4)
                                 : QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize opening = m_layout->openingSize(where->availableGeometry(), margins, logicalDpiY() / 96.0);
    if (opening != size())
        resize(opening);
    m_layout->apply();
    QRect frame(QPoint(), size().grownBy(margins));
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
}
