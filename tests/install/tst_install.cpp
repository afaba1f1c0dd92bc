// The installed program. `cmake --install` into a temporary DESTDIR puts
// every file in its freedesktop place; the desktop entry and the AppStream
// metainfo pass their validators; the menu entry's command runs Nidora in
// the user's own data folder, made private, and every table it creates is
// the user's alone whatever the umask. Started from a terminal, Nidora still
// works in the folder it is started from.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kTables{"appuntamenti.db", "esami.DB", "nidora.db", "progressi.db"};
const QList<int> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

QString appId()
{
    return qEnvironmentVariable("NIDORA_APP_ID");
}

// Permission bits as octal text, for readable failures.
QString modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QString::number(st.st_mode & 07777, 8);
}

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

// Runs a tool to its end. A tool that is not installed is a failure, whose
// output names the Debian package that brings it.
Run runTool(const QString &tool, const QStringList &arguments, const QString &package)
{
    Run run;
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        run.output = QStringLiteral("%1 is not installed (Debian package %2, installed by scripts/deps.sh test)")
                         .arg(tool, package)
                         .toUtf8();
        return run;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = process.readAll();
    return run;
}

// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

// Table files anywhere under a folder, relative to it.
QStringList tablesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            found << QDir(folder).relativeFilePath(it.filePath());
    }
    found.sort();
    return found;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesInTheirPlaces();
    void iconInEverySize();
    void desktopEntry();
    void metainfo();
    void dataFolder_data();
    void dataFolder();
    void dataFolderUnusable_data();
    void dataFolderUnusable();
    void librarySearchPath_data();
    void librarySearchPath();
    void debianPackages();

private:
    QString installed(const QString &relative) const { return m_dest.filePath(QStringLiteral("usr/") + relative); }
    QString desktopFile() const { return installed(QStringLiteral("share/applications/%1.desktop").arg(appId())); }
    QString metainfoFile() const { return installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId())); }

    QTemporaryDir m_dest;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_dest.isValid());
    QVERIFY(!appId().isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), m_dest.path());
    QProcess install;
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(qEnvironmentVariable("NIDORA_CMAKE"),
                  {QStringLiteral("--install"), qEnvironmentVariable("NIDORA_BUILD_DIR"), QStringLiteral("--prefix"),
                   QStringLiteral("/usr")});
    QVERIFY(install.waitForFinished(120000));
    const QByteArray output = install.readAll();
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, output.constData());
}

// Exactly these files, with these modes: nothing of the build or the tests.
void TestInstall::filesInTheirPlaces()
{
    QMap<QString, QString> expected{
        {"bin/nidora", "755"},
        {"bin/nidora-desktop", "755"},
        {"bin/enlister", "755"},
        // Loaded by nidora the first time it prints.
        {qEnvironmentVariable("NIDORA_PRINTING"), "644"},
        {"share/doc/nidora/copyright", "644"},
        {"share/doc/nidora/changelog.Debian.gz", "644"},
        {"share/doc/enlister/copyright", "644"},
        {"share/doc/enlister/changelog.Debian.gz", "644"},
        {"share/applications/" + appId() + ".desktop", "644"},
        {"share/metainfo/" + appId() + ".metainfo.xml", "644"},
        {"share/icons/hicolor/scalable/apps/nidora.svg", "644"},
    };
    for (int size : kIconSizes)
        expected.insert(QStringLiteral("share/icons/hicolor/%1x%1/apps/nidora.png").arg(size), "644");

    QMap<QString, QString> found;
    QDirIterator it(m_dest.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(m_dest.filePath(QStringLiteral("usr"))).relativeFilePath(path), modeOf(path));
    }
    QCOMPARE(found, expected);
}

void TestInstall::iconInEverySize()
{
    for (int size : kIconSizes) {
        const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/nidora.png").arg(size));
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY2(image.hasAlphaChannel(), qPrintable(path));
        // Transparent corners around a drawing in the middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }

    QFile svg(installed(QStringLiteral("share/icons/hicolor/scalable/apps/nidora.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    const QStringList box = xml.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
    QCOMPARE(box.size(), 4);
    QCOMPARE(box.at(2), box.at(3));
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void TestInstall::desktopEntry()
{
    const Run check = runTool(QStringLiteral("desktop-file-validate"), {desktopFile()},
                              QStringLiteral("desktop-file-utils"));
    // Not even a hint.
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), check.output.constData());

    const QMap<QString, QString> keys = ::desktopEntry(desktopFile());
    QCOMPARE(keys.value("Type"), QStringLiteral("Application"));
    QCOMPARE(keys.value("Name"), QStringLiteral("Nidora"));
    QCOMPARE(keys.value("Name[it]"), QStringLiteral("Nidora"));
    QCOMPARE(keys.value("GenericName[it]"), QStringLiteral("Calendario della gravidanza"));
    QCOMPARE(keys.value("Comment[it]"), QStringLiteral("Settimane di gravidanza, esami consigliati e visite prenotate"));
    QCOMPARE(keys.value("Terminal"), QStringLiteral("false"));
    // Docks group the window with this entry: its class is the program's
    // name (Qt's window class on X11), its application id the entry's name.
    QCOMPARE(keys.value("StartupWMClass"), QStringLiteral("Nidora"));
    QVERIFY(keys.value("Categories").split(';').contains(QStringLiteral("Office")));
    // The icon is found by its name among the installed ones.
    QCOMPARE(keys.value("Icon"), QStringLiteral("nidora"));
    QVERIFY(QFile::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/nidora.svg"))));

    // The command is an installed program, given no arguments.
    const QStringList command = keys.value("Exec").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(command.size(), 1);
    QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + command.first())).isExecutable(),
             qPrintable(command.first()));
}

void TestInstall::metainfo()
{
    const Run file = runTool(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfoFile()},
                             QStringLiteral("appstream"));
    QVERIFY2(file.exitCode == 0, file.output.constData());
    // Read together with the installed desktop entry and icons.
    const Run tree = runTool(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", installed(QString())},
                             QStringLiteral("appstream"));
    QVERIFY2(tree.exitCode == 0, tree.output.constData());
    QVERIFY2(tree.output.contains(appId().toUtf8()), tree.output.constData());

    QFile xmlFile(metainfoFile());
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xmlFile.readAll());
    QVERIFY2(!text.contains(QLatin1Char('@')), "a placeholder was left unfilled");
    QXmlStreamReader xml(text);
    // The first text of each element that holds one, as element or element[lang].
    const QStringList leaves{"id", "name", "summary", "launchable", "icon", "p", "li", "caption", "image"};
    QMap<QString, QString> found;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        QString key = xml.name().toString();
        const QString lang = xml.attributes().value(QLatin1String("xml:lang")).toString();
        if (!lang.isEmpty())
            key += QStringLiteral("[%1]").arg(lang);
        if (key == QLatin1String("release"))
            found.insert(key, xml.attributes().value(QLatin1String("version")).toString());
        else if (key == QLatin1String("content_rating"))
            found.insert(key, xml.attributes().value(QLatin1String("type")).toString());
        else if (leaves.contains(xml.name().toString())) {
            const QString leaf = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            if (!found.contains(key))
                found.insert(key, leaf);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(found.value("id"), appId());
    QCOMPARE(found.value("launchable"), appId() + QStringLiteral(".desktop"));
    QCOMPARE(found.value("name"), QStringLiteral("Nidora"));
    QCOMPARE(found.value("release"), qEnvironmentVariable("NIDORA_VERSION"));
    QCOMPARE(found.value("content_rating"), QStringLiteral("oars-1.1"));
    QCOMPARE(found.value("icon"), QStringLiteral("nidora"));
    for (const char *key : {"summary", "summary[it]", "p", "p[it]", "li", "li[it]", "caption", "caption[it]"})
        QVERIFY2(!found.value(QLatin1String(key)).isEmpty(), key);
    QVERIFY2(found.value("image").endsWith(QLatin1String("/docs/screenshot.png")), qPrintable(found.value("image")));
}

void TestInstall::dataFolder_data()
{
    QTest::addColumn<QString>("start");       // "menu": the desktop entry's command; "terminal": nidora in work/
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("xdgDataHome"); // "unset", "" or a path ("@" stands for the test's folder)
    QTest::addColumn<int>("existingMode");    // of a data folder already there, 0 for none
    QTest::addColumn<QString>("folder");      // where the tables are expected, under the test's folder
    QTest::addColumn<QString>("folderMode");

    QTest::newRow("menu, umask 022") << "menu" << 022 << "unset" << 0 << "home/.local/share/nidora" << "700";
    QTest::newRow("menu, umask 000") << "menu" << 0 << "unset" << 0 << "home/.local/share/nidora" << "700";
    QTest::newRow("menu, umask 000, XDG_DATA_HOME set")
        << "menu" << 0 << "@/dati" << 0 << "dati/nidora" << "700";
    QTest::newRow("menu, XDG_DATA_HOME empty") << "menu" << 022 << "" << 0 << "home/.local/share/nidora" << "700";
    QTest::newRow("menu, XDG_DATA_HOME relative (ignored)")
        << "menu" << 022 << "dati" << 0 << "home/.local/share/nidora" << "700";
    QTest::newRow("menu, folder already there")
        << "menu" << 022 << "unset" << 0750 << "home/.local/share/nidora" << "750";
    QTest::newRow("terminal, umask 000") << "terminal" << 0 << "unset" << 0 << "work" << "755";
    QTest::newRow("terminal, umask 022") << "terminal" << 022 << "unset" << 0 << "work" << "755";
}

void TestInstall::dataFolder()
{
    QFETCH(QString, start);
    QFETCH(int, mask);
    QFETCH(QString, xdgDataHome);
    QFETCH(int, existingMode);
    QFETCH(QString, folder);
    QFETCH(QString, folderMode);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString work = root.filePath(QStringLiteral("work"));
    for (const QString &dir : {home, work}) {
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
    }
    const QString defaultData = home + QStringLiteral("/.local/share/nidora");
    if (existingMode) {
        QVERIFY(QDir().mkpath(defaultData));
        QVERIFY(::chmod(QFile::encodeName(defaultData).constData(), mode_t(existingMode)) == 0);
    }

    QString program;
    if (start == QLatin1String("menu")) {
        const QStringList command = ::desktopEntry(desktopFile()).value("Exec").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY(!command.isEmpty());
        program = installed(QStringLiteral("bin/") + command.first());
    } else {
        program = installed(QStringLiteral("bin/nidora"));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    if (xdgDataHome != QLatin1String("unset"))
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString(xdgDataHome).replace(QLatin1Char('@'), root.path()));

    QProcess nidora;
    nidora.setProcessEnvironment(env);
    // A menu starts its programs in the home folder.
    nidora.setWorkingDirectory(start == QLatin1String("menu") ? home : work);
    nidora.setProcessChannelMode(QProcess::MergedChannels);
    nidora.setChildProcessModifier([mask] { ::umask(mode_t(mask)); });
    nidora.start(program, {});
    QVERIFY2(nidora.waitForStarted(), qPrintable(program));

    // The tables are ready once the last of them is there; then end it as
    // the session's end would, with SIGTERM.
    const QDir tables(root.filePath(folder));
    auto allThere = [&] {
        for (const QString &name : kTables) {
            if (!tables.exists(name))
                return false;
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    while (!allThere() && nidora.state() == QProcess::Running && clock.elapsed() < 60000)
        nidora.waitForFinished(100);
    QVERIFY2(allThere(), nidora.readAll().constData());
    QCOMPARE(nidora.state(), QProcess::Running);
    ::kill(pid_t(nidora.processId()), SIGTERM);
    QVERIFY(nidora.waitForFinished(30000));
    const QByteArray output = nidora.readAll();
    QVERIFY2(nidora.exitStatus() == QProcess::NormalExit && nidora.exitCode() == 0, output.constData());

    QCOMPARE(modeOf(tables.path()), folderMode);
    QStringList expected;
    for (const QString &name : kTables) {
        expected << QDir(root.path()).relativeFilePath(tables.filePath(name));
        QCOMPARE(name + QLatin1Char(' ') + modeOf(tables.filePath(name)), name + QStringLiteral(" 600"));
    }
    expected.sort();
    // Nowhere else, and nothing left beside them.
    QCOMPARE(tablesUnder(root.path()), expected);
    QCOMPARE(tables.entryList(QDir::Files | QDir::Hidden).size(), kTables.size());

    if (!xdgDataHome.isEmpty() && !xdgDataHome.startsWith(QLatin1Char('@')) && xdgDataHome != QLatin1String("unset"))
        QVERIFY(!QFileInfo::exists(QDir(home).filePath(xdgDataHome)));
    if (start == QLatin1String("terminal")) {
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local")));
    } else if (!existingMode) {
        // Every folder the launcher made on the way is private too.
        for (QDir up(tables.path()); up.cdUp() && up.path() != root.path() && up.path() != home;)
            QCOMPARE(up.dirName() + QLatin1Char(' ') + modeOf(up.path()), up.dirName() + QStringLiteral(" 700"));
    }
    qInfo("tables in %s (mode %s), started from %s", qPrintable(folder), qPrintable(folderMode),
          qPrintable(QFileInfo(program).fileName()));
}


// Started from the menu with a file or a dangling link where the data folder
// should be, Nidora says so in its error box (its text also goes to stderr,
// after the launcher's line) and ends with exit code 1, nothing made.
void TestInstall::dataFolderUnusable_data()
{
    QTest::addColumn<QString>("occupant");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a file") << "file" << "al suo posto c'è un file";
    QTest::newRow("a dangling link") << "link" << "è un collegamento a qualcosa che non esiste";
}

void TestInstall::dataFolderUnusable()
{
    QFETCH(QString, occupant);
    QFETCH(QString, cause);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString data = home + QStringLiteral("/.local/share/nidora");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/share")));
    if (occupant == QLatin1String("file")) {
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::link(root.filePath(QStringLiteral("missing")), data));
    }

    const QStringList command = ::desktopEntry(desktopFile()).value("Exec").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(!command.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    QProcess nidora;
    nidora.setProcessEnvironment(env);
    nidora.setWorkingDirectory(home);
    nidora.start(installed(QStringLiteral("bin/") + command.first()), {});
    QVERIFY(nidora.waitForStarted());

    // The box is up once its text is on stderr; it is ended as the
    // session's end would end it.
    const QString shown = QStringLiteral("Impossibile usare la cartella dei dati \"%1\": %2.").arg(data, cause);
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    while (!QString::fromUtf8(errors).contains(shown) && nidora.state() == QProcess::Running
           && clock.elapsed() < 60000) {
        nidora.waitForReadyRead(100);
        errors += nidora.readAllStandardError();
    }
    QVERIFY2(QString::fromUtf8(errors).contains(shown), errors.constData());
    QCOMPARE(nidora.state(), QProcess::Running);
    ::kill(pid_t(nidora.processId()), SIGTERM);
    QVERIFY(nidora.waitForFinished(30000));
    QCOMPARE(nidora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(nidora.exitCode(), 1);
    QVERIFY2(errors.startsWith("nidora-desktop: "), errors.constData());
    QCOMPARE(QFileInfo(data).isSymLink(), occupant == QLatin1String("link"));
    QVERIFY(!QFileInfo(data).isDir());
    QCOMPARE(tablesUnder(root.path()), QStringList());
}

// The programs, built and installed, look for libraries only in folders named
// in full: an empty entry of RPATH or RUNPATH is the current folder (a data
// folder), and a relative one depends on where the program is started from.
void TestInstall::librarySearchPath_data()
{
    QTest::addColumn<QString>("program");
    const QString build = qEnvironmentVariable("NIDORA_BUILD_DIR");
    QTest::newRow("nidora, build tree") << build + QStringLiteral("/app/nidora");
    QTest::newRow("enlister, build tree") << qEnvironmentVariable("NIDORA_ENLISTER");
    QTest::newRow("nidora, installed") << installed(QStringLiteral("bin/nidora"));
    QTest::newRow("enlister, installed") << installed(QStringLiteral("bin/enlister"));
    QTest::newRow("printing module, installed") << installed(qEnvironmentVariable("NIDORA_PRINTING"));
}

void TestInstall::librarySearchPath()
{
    QFETCH(QString, program);
    QVERIFY2(QFileInfo(program).isFile(), qPrintable(program)); // a program, or the module
    const Run run = runTool(QStringLiteral("readelf"), {QStringLiteral("-d"), program}, QStringLiteral("binutils"));
    QVERIFY2(run.exitCode == 0, run.output.constData());
    // "0x...1d (RUNPATH)  Library runpath: [a:b]"
    for (const QByteArray &line : run.output.split('\n')) {
        if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)"))
            continue;
        const QByteArray list = line.mid(line.indexOf('[') + 1).chopped(1);
        QVERIFY2(line.endsWith(']'), line.constData());
        for (const QByteArray &entry : list.split(':'))
            QVERIFY2(entry.startsWith('/'), line.constData());
    }
}

// The Debian packages as CPack makes them: nidora without Enlister, which
// has a package of its own; each with its machine-readable copyright, its
// changelog and a maintainer with an address; lintian finds no error.
void TestInstall::debianPackages()
{
    const QString cpack = QFileInfo(qEnvironmentVariable("NIDORA_CMAKE")).dir().filePath(QStringLiteral("cpack"));
    QVERIFY2(QFileInfo(cpack).isExecutable(), qPrintable(cpack));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(cpack, {QStringLiteral("--config"), qEnvironmentVariable("NIDORA_BUILD_DIR") + QStringLiteral("/CPackConfig.cmake"),
                       QStringLiteral("-B"), out.path()});
    QVERIFY(make.waitForFinished(300000));
    const QByteArray made = make.readAll();
    QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0, made.constData());

    const QString version = qEnvironmentVariable("NIDORA_VERSION") + QStringLiteral("-1");
    QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files, QDir::Name);
    QCOMPARE(debs.size(), 2);
    QVERIFY2(debs.at(0).startsWith(QStringLiteral("enlister_%1_").arg(version)), qPrintable(debs.at(0)));
    QVERIFY2(debs.at(1).startsWith(QStringLiteral("nidora_%1_").arg(version)), qPrintable(debs.at(1)));

    for (const QString &deb : std::as_const(debs)) {
        const QString path = out.filePath(deb);
        const QString package = deb.section(QLatin1Char('_'), 0, 0);
        const Run contents = runTool(QStringLiteral("dpkg-deb"), {"--contents", path}, QStringLiteral("dpkg"));
        QCOMPARE(contents.exitCode, 0);
        const QString listing = QString::fromUtf8(contents.output);
        QVERIFY2(listing.contains(QStringLiteral("./usr/share/doc/%1/copyright").arg(package)), qPrintable(listing));
        QVERIFY2(listing.contains(QStringLiteral("./usr/share/doc/%1/changelog.Debian.gz").arg(package)),
                 qPrintable(listing));
        QCOMPARE(listing.contains(QStringLiteral("./usr/bin/enlister")), package == QLatin1String("enlister"));
        QCOMPARE(listing.contains(QStringLiteral("./usr/bin/nidora")), package == QLatin1String("nidora"));

        const Run maintainer = runTool(QStringLiteral("dpkg-deb"), {"--field", path, "Maintainer"}, QStringLiteral("dpkg"));
        QCOMPARE(QString::fromUtf8(maintainer.output.trimmed()), QStringLiteral("Nidora developers <nidora@example.org>"));

        const Run lint = runTool(QStringLiteral("lintian"), {"--tag-display-limit", "0", "--allow-root", path},
                                 QStringLiteral("lintian"));
        qInfo().noquote() << "lintian" << deb << "\n" << QString::fromUtf8(lint.output).trimmed();
        QVERIFY2(lint.exitCode >= 0, lint.output.constData());
        QStringList errors;
        for (const QByteArray &line : lint.output.split('\n')) {
            if (line.startsWith("E: "))
                errors << QString::fromUtf8(line);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestInstall)

#include "tst_install.moc"
