// Opens the four tables of the program in the working directory as a first
// start does, once a file named "go" appears there (so that several copies
// start at the same moment), and prints the number of records of each. It
// says "waiting" as soon as it waits for that file.
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"

#include <QFile>
#include <QThread>
#include <cstdio>

int main()
{
    std::printf("waiting\n");
    std::fflush(stdout);
    while (!QFile::exists(QStringLiteral("go")))
        QThread::usleep(200);
    try {
        Session session(QStringLiteral("Nidora"));
        session.setActive(true);
        for (const TableDef &def : {NidoraTables::settings(), NidoraTables::examinations(),
                                    NidoraTables::progress(), NidoraTables::appointments()}) {
            Table table(&session, def);
            table.setFiltered(false);
            table.open();
            std::printf("%s %d\n", qPrintable(def.fileName), int(table.recordCount()));
        }
    } catch (const std::exception &error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
