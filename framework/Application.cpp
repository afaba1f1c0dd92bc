#include "Application.h"

#include "Accessibility.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "Termination.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString g_title = QStringLiteral("Nidora");

bool isContextMenuKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

// Alt with a letter is a mnemonic or nothing: once no button or caption took
// it, a text field must not take it as typing (the letter would replace what
// is selected there). AltGr comes as Ctrl+Alt on some systems: that one types.
bool isAltLetterIntoText(const QObject *receiver, const QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint()
           && static_cast<const QWidget *>(receiver)->testAttribute(Qt::WA_InputMethodEnabled);
}

// Asks a widget for its pop-up menu the way the Menu key does: at the text
// cursor when it has one, else at its middle.
void requestContextMenu(QWidget *widget)
{
    QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() ? cursor.center() : widget->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), Qt::ShiftModifier);
    QApplication::sendEvent(widget, &request);
}

// An error that reached Application::notify has already gone through Qt's
// own frames, which are built without exception support: the handler that let
// it out lacks its guard. It is still shown, and said on the standard error.
void reportEscaped(const std::exception &error)
{
    std::fprintf(stderr, "%s: bug: an error escaped an event handler's guard: %s (%s)\n", qPrintable(g_title),
                 error.what(), qPrintable(Application::kindOf(error)));
    Application::showException(error);
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    Accessibility::install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        if (receiver->isWidgetType() && isContextMenuKey(event)) {
            requestContextMenu(static_cast<QWidget *>(receiver));
            return true;
        }
        if (isAltLetterIntoText(receiver, event)) {
            event->accept();
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportEscaped(error);
    } catch (...) {
        reportEscaped(std::runtime_error("Unknown error"));
    }
    return false;
}

void Application::setTitle(const QString &title)
{
    g_title = title;
    QCoreApplication::setApplicationName(title);
}

bool Application::loadQtTranslation(const QString &language)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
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
    runModal(box);
}

bool Application::guard(const std::function<void()> &handler)
{
    const HandlerScope running;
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
