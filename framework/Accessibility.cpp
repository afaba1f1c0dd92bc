#include "Accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QCoreApplication>
#include <QWidget>

namespace {

// The windows a user can reach: shown top-level widgets, pop-ups included
// (Qt's own list leaves the pop-ups out and keeps the hidden windows in).
QList<QWidget *> windowsOnScreen()
{
    QList<QWidget *> shown;
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        if (w->isVisible() && w->windowType() != Qt::Desktop && !w->testAttribute(Qt::WA_DontShowOnScreen))
            shown.append(w);
    }
    return shown;
}

class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windowsOnScreen().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = windowsOnScreen();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(windowsOnScreen().indexOf(static_cast<QWidget *>(child->object())));
    }

    QAccessibleInterface *focusChild() const override
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !Accessibility::onScreen(focus))
            return nullptr;
        return QAccessible::queryAccessibleInterface(focus);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (object && object == QCoreApplication::instance()
        && className == QLatin1String(object->metaObject()->className()))
        return new ApplicationAccessible;
    if (!object || !object->isWidgetType())
        return nullptr;
    // A window of our own made from a plain widget: a window, not a filler.
    auto *widget = static_cast<QWidget *>(object);
    const QMetaObject *own = object->metaObject();
    if (widget->isWindow() && own->superClass() == &QWidget::staticMetaObject
        && className == QLatin1String(own->className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// Blocks the views' selection signals (the views' only road to their
// accessibility events for a change made by the program) while the window
// that holds them is hidden.
class HiddenViewSilencer : public QObject
{
public:
    HiddenViewSilencer(QWidget *widget)
        : QObject(widget), m_widget(widget)
    {
        widget->window()->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const bool hidden = !m_widget->window()->isVisible();
        const QList<QAbstractItemView *> views = m_widget->findChildren<QAbstractItemView *>();
        for (QAbstractItemView *view : views) {
            if (QItemSelectionModel *selection = view->selectionModel())
                selection->blockSignals(hidden);
        }
    }

    QWidget *m_widget;
};

void installOnStart()
{
    Accessibility::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

namespace Accessibility {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void silenceWhileHidden(QWidget *widget)
{
    new HiddenViewSilencer(widget);
}

bool onScreen(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->window()->isVisible();
}

} // namespace Accessibility
