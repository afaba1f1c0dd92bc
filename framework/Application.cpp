#include "Application.h"

#include "DatabaseError.h"
#include "Termination.h"

#include <QMessageBox>
#include <QWidget>
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {
QString g_title = QStringLiteral("Nidora");
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error("Unknown error"));
    }
    return false;
}

void Application::setTitle(const QString &title)
{
    g_title = title;
    QCoreApplication::setApplicationName(title);
}

QString Application::title()
{
    return g_title;
}

QString Application::kindOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const NidoraError *>(&error))
        return QString::fromLatin1(own->kind());
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
}

void Application::showException(const std::exception &error)
{
    if (terminationRequested()) {
        // The program is ending and nobody is there to answer the box.
        std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(g_title), error.what(), qPrintable(kindOf(error)));
        return;
    }
    QMessageBox box(QMessageBox::Critical, g_title, QString::fromUtf8(error.what()), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("errorBox"));
    box.setInformativeText(kindOf(error));
    box.exec();
}

bool Application::guard(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error("Unknown error"));
    }
    return false;
}
