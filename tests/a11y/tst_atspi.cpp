// The running program as a screen reader reads it over AT-SPI: the tree of
// its windows and the events sent while the user works (see atspi_probe.py
// for every finding).

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestAtspi : public QObject
{
    Q_OBJECT

private slots:
    void screenReaderReadsTheProgram();
};

void TestAtspi::screenReaderReadsTheProgram()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(ATSPI_PROBE), qEnvironmentVariable("NIDORA_PROGRAM"), folder.path()});
    QVERIFY2(probe.waitForStarted(), "python3 did not start");
    QVERIFY(probe.waitForFinished(200000));
    const QString said = QString::fromUtf8(probe.readAll());
    if (probe.exitCode() == 77)
        QSKIP(qPrintable(said.trimmed()));
    QStringList failed;
    for (const QString &line : said.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("FAIL")))
            failed << line;
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 && failed.isEmpty(),
             qPrintable(failed.isEmpty() ? said : failed.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestAtspi)
#include "tst_atspi.moc"
