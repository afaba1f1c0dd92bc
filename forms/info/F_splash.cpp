#include "F_splash.h"

#include "Application.h"
#include "FocusFrame.h"
#include "Fonts.h"
#include "Image.h"
#include "Label.h"
#include "LazyLoading.h"
#include "Place.h"

#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTextEdit>

TFsplash *Fsplash = nullptr;

namespace {

const QString kSans = QStringLiteral("MS Sans Serif");

} // namespace

TFsplash::TFsplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Fsplash"));
    if (!LazyLoading::enabled())
        build();
}

// The controls and pictures are made the first time the window is shown:
// until then it costs start-up nothing.
void TFsplash::build()
{
    m_built = true;
    createControls();
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Application::guard([this] { BitBtn1Click(BitBtn1); }); });
}

QStringList TFsplash::creditLines()
{
    return {
        QStringLiteral("Nidora, nato dalla collaborazione tra un medico ostetrico e il sito per genitori Cullalù,"),
        QStringLiteral("è un programma totalmente gratuito e liberamente distribuibile ad altri"),
        QStringLiteral("Vi invitiamo a visitare il sito del team Nidora e il sito Cullalù,"),
        QStringLiteral("dal quale provengono tutte le informazioni"),
        QStringLiteral("sui progressi della gravidanza e dove troverete tante altre utili informazioni"),
        QStringLiteral("Sono indicazioni generali, che non sostituiscono il consiglio del medico o dell'ostetrica. "
                       "Auguri di cuore a tutte le future mamme! L'autore"),
        QString(),
        QStringLiteral("Un ringraziamento speciale a mia moglie"),
        QStringLiteral("per il prezioso aiuto nella grafica del programma."),
    };
}

void TFsplash::createControls()
{
    setObjectName(QStringLiteral("Fsplash"));
    setWindowTitle(QStringLiteral("Nidora"));
    setFont(defaultFormFont());
    setBackgroundRole(QPalette::Button);
    setFixedSize(608, 427);

    auto label = [this](const char *name, const QString &text, int x, int y, const QFont &font) {
        auto *l = new Label(QString(), this);
        l->setFont(font);
        l->setText(text);
        return place(l, name, x, y);
    };

    Image2 = place(new Image(QStringLiteral(":/images/logo.bmp"), this), "Image2", 8, 24);
    Image1 = place(new Image(QStringLiteral(":/images/banner.jpg"), this), "Image1", 192, 8);
    Label3 = label("Label3", QString(), 128, 117, formFont(kSans, 10));
    Label1 = label("Label1", QStringLiteral("Nidora Ver. 1.6"), 160, 120, formFont(kSans, 24, true));

    RichEdit1 = place(new QTextEdit(this), "RichEdit1", 8, 160, 585, 193);
    RichEdit1->setFont(formFont(kSans, 10));
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setPlainText(creditLines().join(QLatin1Char('\n')));

    Label2 = label("Label2", QStringLiteral("Release 1.6.0"), 8, 360, defaultFormFont());
    Label4 = label("Label4", QStringLiteral("© 2005 team Nidora - programma scritto dall'autore"), 8, 376,
                   defaultFormFont());
    BitBtn1 = place(new QPushButton(QStringLiteral("&OK"), this), "BitBtn1", 264, 392, 75, 25);

    RichEdit1->setAccessibleName(QStringLiteral("Riconoscimenti"));
    Image2->setAccessibleName(QStringLiteral("Logo di Nidora"));
    Image1->setAccessibleName(QStringLiteral("Insegna del sito partner per genitori"));
    setTabOrder(RichEdit1, BitBtn1);
    RichEdit1->setFocus();
    FocusFrame::follow(this);
}

void TFsplash::setVisible(bool visible)
{
    if (visible && !m_built)
        build();
    if (visible && !isVisible()) {
        // Each showing starts in the credits, whatever was clicked last time.
        RichEdit1->setFocus();
        create(); // the window system's window knows the thickness of its frame
        QRect frame = QRect(QPoint(), size()).marginsAdded(windowHandle()->frameMargins());
        frame.moveCenter(screen()->geometry().center());
        move(frame.topLeft()); // a moved dialog is not placed over its parent
    }
    QDialog::setVisible(visible);
}

void TFsplash::reject()
{
}

void TFsplash::BitBtn1Click(QObject *)
{
    accept();
}
