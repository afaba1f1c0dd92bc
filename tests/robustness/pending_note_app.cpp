// The real program with a note typed but not yet saved: it prints "ready"
// once the note is pending and then runs as usual until it is told to end.
// Given "info", it has the information window open by then.
#include "Application.h"
#include "DBMemo.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "NidoraProgram.h"
#include "Table.h"
#include "TestSupport.h"
#include "Termination.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const NidoraProgram windows;
    closeOnTermination(FNidora);
    FNidora->show();
    control<DBMemo>(FNidora, "DBMemo5")->setFocus();
    QTest::keyClicks(control<DBMemo>(FNidora, "DBMemo5"), QStringLiteral("nota in sospeso"));
    if (FNidora->data().Tprogressi->state() != Table::Edit)
        return 3;
    auto ready = [] {
        std::printf("ready\n");
        std::fflush(stdout);
    };
    // With "info", the information window is open (modal) when the end comes.
    if (argc > 1 && qstrcmp(argv[1], "info") == 0) {
        QTimer::singleShot(0, [ready] {
            QTimer::singleShot(200, ready);
            control<QPushButton>(FNidora, "BBInfo")->click();
        });
    } else {
        ready();
    }
    return app.exec();
}
