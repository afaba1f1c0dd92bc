// What a Qt developer would write for a window that shows text: one window
// with one line in the main window's font, shown. Qt's font set-up (finding
// the face, loading and shaping it) is part of it, as it is of the program.
// QuitWhenIdle ends it the same way as the program it is compared with.
// Given WIDTHxHEIGHT the window takes that size.
#include "Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFont(defaultFormFont());
    if (argc > 1) {
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (size.size() == 2)
            window.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    QLabel line(QStringLiteral("Settimana: 20  Giorni: 3  Data Presunta Parto: 12/05/2027"), &window);
    line.move(24, 96);
    window.show();
    return app.exec();
}
