// What a Qt developer would write for a window that shows what the program's
// main window shows at first start: the same controls at the same places,
// with the same texts, fonts, colours and pictures, the week's examinations
// and progress text already filled, and nothing behind them: no tables, no
// data sources, no logic. Plain Qt widgets, set up once and shown; the limit
// for this window in Qt. QuitWhenIdle ends it the same way as the program.
// Given WIDTHxHEIGHT the window takes that size.
#include "Fonts.h"
#include "Glyph.h"
#include "samecontent_texts.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>

namespace {

const QString kSans = QStringLiteral("MS Sans Serif");

// The week numbers over the bar, each centred on its tick.
class Scale : public QWidget
{
public:
    Scale(const QSlider *bar, QWidget *parent)
        : QWidget(parent)
        , m_bar(bar)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The groove runs between the handle's half-widths at either end.
        const int margin = 6;
        const qreal step = qreal(m_bar->width() - 2 * margin) / (m_bar->maximum() - m_bar->minimum());
        for (int value = m_bar->minimum(); value <= m_bar->maximum(); ++value) {
            const int centre = qRound(margin + (value - m_bar->minimum()) * step);
            painter.drawText(QRect(centre - 10, 0, 20, height()), Qt::AlignHCenter | Qt::AlignTop,
                             QString::number(value));
        }
    }

private:
    const QSlider *m_bar;
};

void paint(QWidget *widget, QPalette::ColorRole back, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(back, colour);
    widget->setPalette(palette);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Nidora - dedicato a tutte le future mamme, dal team Nidora "
                                         "con la consulenza di un medico ostetrico"));
    window.setWindowIcon(QIcon(QStringLiteral(":/icons/nidora.png")));
    window.resize(1015, 671);
    if (argc > 1) {
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (size.size() == 2)
            window.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    window.setFont(defaultFormFont());
    paint(&window, QPalette::Window, QColor(245, 180, 120));
    window.setAutoFillBackground(true);

    const QFont title = formFont(kSans, 14, true);
    const QFont big = formFont(kSans, 12);
    const QFont bigBold = formFont(kSans, 12, true);
    const QFont memo = formFont(kSans, 10);
    const QFont smallBold = formFont(kSans, 8, true);

    auto label = [&window](const QString &text, int x, int y, const QFont &font) {
        auto *l = new QLabel(text, &window);
        l->setFont(font);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto button = [&window](const QString &text, const QString &glyph, int x, int y, int w) {
        auto *b = new QPushButton(glyphIcon(glyph), text, &window);
        b->setGeometry(x, y, w, 25);
        return b;
    };
    auto picture = [&window](const QString &resource, int x, int y) {
        auto *l = new QLabel(&window);
        const QPixmap pixmap(resource);
        l->setPixmap(pixmap);
        l->setGeometry(QRect(QPoint(x, y), pixmap.size()));
        return l;
    };
    auto memoBox = [&](const QString &text, int x, int y, int w, int h, const QColor &colour, bool scrollBar) {
        auto *m = new QPlainTextEdit(text, &window);
        m->setGeometry(x, y, w, h);
        m->setFont(memo);
        paint(m, QPalette::Base, colour);
        if (scrollBar)
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return m;
    };

    // Header and dating area. At first start the last period is today's
    // date: week 0, day 0, birth in 280 days, two weeks before conception.
    const QDate today = QDate::currentDate();
    label(QStringLiteral("Nidora 1.7 - a cura del team Nidora"), 16, 8, title);
    button(QStringLiteral("&Info e Riconoscimenti"), QStringLiteral(":/glyphs/info.xpm"), 376, 8, 137);
    button(QStringLiteral("&Contatti"), QStringLiteral(":/glyphs/contacts.xpm"), 520, 8, 75);
    label(QStringLiteral("Mamma:"), 24, 40, bigBold);
    auto *mother = new QLineEdit(&window);
    mother->setGeometry(96, 40, 497, 28);
    mother->setFont(bigBold);
    label(QStringLiteral("Data Ultima Mestruazione"), 24, 72, bigBold);
    auto *lastPeriod = new QDateEdit(today, &window);
    lastPeriod->setGeometry(272, 72, 121, 28);
    lastPeriod->setFont(big);
    lastPeriod->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lastPeriod->setCalendarPopup(true);
    label(QStringLiteral("Settimana:"), 24, 96, bigBold);
    label(QStringLiteral("0"), 112, 96, big);
    label(QStringLiteral("Giorni:"), 144, 96, bigBold);
    label(QStringLiteral("0"), 200, 96, big);
    label(QStringLiteral("Data Presunta Parto:"), 24, 120, bigBold);
    label(today.addDays(280).toString(QStringLiteral("dd/MM/yyyy")), 200, 120, big);
    label(QStringLiteral("-280"), 304, 120, big);
    label(QStringLiteral("Giorni "), 352, 120, bigBold);
    label(QStringLiteral("Settimana Dal Concepimento:"), 224, 176, bigBold);
    label(QStringLiteral("-2"), 480, 176, big);

    // Pictures.
    picture(QStringLiteral(":/images/basket.jpg"), 616, 24);
    picture(QStringLiteral(":/images/twins.jpg"), 832, 24);
    picture(QStringLiteral(":/images/logo.bmp"), 424, 72);
    picture(QStringLiteral(":/images/egg.jpg"), 24, 152);

    // Week bar, its scale above and the trimester strip below.
    auto *bar = new QSlider(Qt::Horizontal, &window);
    bar->setGeometry(232, 222, 769, 33);
    bar->setTickPosition(QSlider::TicksAbove);
    bar->setTickInterval(1);
    bar->setRange(1, 40);
    bar->setValue(1);
    (new Scale(bar, &window))->setGeometry(232, 208, 769, 13);
    const struct
    {
        const char *text;
        int x, width;
        QColor colour;
    } strip[] = {
        {"|                               1° Trimestre                           |", 240, 234, QColor(255, 255, 128)},
        {"                               2° Trimestre                                       |", 474, 269,
         QColor(241, 115, 92)},
        {"                             3° Trimestre                                   |", 743, 252, QColor(255, 0, 0)},
    };
    for (const auto &part : strip) {
        QLabel *l = label(QString::fromUtf8(part.text), part.x, 256, defaultFormFont());
        l->resize(part.width, l->height());
        paint(l, QPalette::Window, part.colour);
        l->setAutoFillBackground(true);
    }

    // Examinations column.
    const QColor pink(255, 128, 255);
    const QColor aqua(0, 255, 255);
    const QColor straw(236, 234, 168);
    label(QStringLiteral("Analisi consigliate"), 8, 272, bigBold);
    memoBox(firstExams(), 8, 296, 297, 225, pink, true)->setReadOnly(true);
    label(QStringLiteral("Annotazioni per :"), 8, 528, smallBold);
    QLabel *examTitle = label(firstExamTitle(), 8, 542, smallBold);
    examTitle->resize(217, 17);
    button(QStringLiteral("&Stampa"), QStringLiteral(":/glyphs/print.xpm"), 232, 528, 67);
    memoBox(QString(), 8, 560, 297, 105, pink, false);

    // Progress column.
    label(QStringLiteral("Progressi Gravidanza"), 312, 272, bigBold);
    memoBox(firstProgress(), 312, 296, 337, 225, aqua, true)->setReadOnly(true);
    label(QStringLiteral("Annota qui tuoi progressi:"), 408, 536, smallBold);
    memoBox(QString(), 312, 560, 337, 105, aqua, true);

    // Appointments column.
    label(QStringLiteral("Visite Prenotate:"), 664, 272, bigBold);
    auto *visits = new QTableWidget(0, 2, &window);
    visits->setGeometry(656, 296, 345, 225);
    visits->setFont(memo);
    paint(visits, QPalette::Base, straw);
    visits->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Appuntamento")});
    visits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    visits->verticalHeader()->setFixedWidth(11);
    visits->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    visits->horizontalHeader()->setFixedHeight(17);
    visits->setColumnWidth(0, 78);
    visits->setColumnWidth(1, 244);
    button(QStringLiteral("&Nuovo"), QStringLiteral(":/glyphs/new.xpm"), 712, 528, 73);
    auto *visitDate = new QDateEdit(today, &window);
    visitDate->setGeometry(816, 528, 89, 24);
    QFont pickerFont = memo;
    pickerFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    visitDate->setFont(pickerFont);
    visitDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    visitDate->setCalendarPopup(true);
    button(QStringLiteral("C&ancella"), QStringLiteral(":/glyphs/delete.xpm"), 928, 528, 75);
    label(QStringLiteral("Note:"), 656, 536, smallBold);
    memoBox(QString(), 656, 560, 345, 105, straw, false);

    bar->setFocus();
    window.show();
    return app.exec();
}
