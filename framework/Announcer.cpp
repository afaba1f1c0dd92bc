/*
 * Speaks a sentence through Qt's accessibility layer. announce() stores it and shows a one-pixel
 * widget anew; the widget's interface, a Notification, gives the stored sentence as its name.
 */
#include "Announcer.h"

#include <QAccessibleWidget>

namespace {

class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<Announcer *>(widget())->lastSentence();
        return QAccessibleWidget::text(type);
    }
};

QAccessibleInterface *announcerAccessible(const QString &, QObject *object)
{
    if (auto *announcer = qobject_cast<Announcer *>(object))
        return new AnnouncerAccessible(announcer);
    // Null lets Qt ask the other installed factories.
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    // A static local runs this once, however many announcers are made, so the factory is not
    // installed again with each.
    static const bool installed = [] {
        QAccessible::installFactory(announcerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
}

// A screen reader speaks a notification when it appears: each sentence
// appears anew.
void Announcer::announce(const QString &sentence)
{
    m_sentence = sentence;
    setAccessibleName(sentence);
    // show() does nothing on a visible widget, so without hide() a second sentence would raise no
    // new notification.
    hide();
    show();
}
