#pragma once

#include <QDialog>

class Image;
class Label;
class QPushButton;
class QTextEdit;

// The information window: the program's name and release, the maker's logo,
// the partner site's banner and the credits. Only "OK" closes it: it has no
// close button and Escape does nothing. It lives for the whole run, so text
// typed into the credits stays between showings.
class TFsplash : public QDialog
{
    Q_OBJECT

public:
    explicit TFsplash(QWidget *parent = nullptr);

    // Event handlers.
    void BitBtn1Click(QObject *sender);

    // The credits as the window first shows them, one line per entry.
    static QStringList creditLines();

    // Each showing opens centred on the screen, not over the main window.
    void setVisible(bool visible) override;

public slots:
    // Every way of dismissing a dialog (Escape, the window system's close
    // request) ends here; none of them applies to this window.
    void reject() override;

private:
    // Controls, each reached by its objectName from outside.
    Image *Image1, *Image2;
    Label *Label1, *Label2, *Label3, *Label4;
    QTextEdit *RichEdit1;
    QPushButton *BitBtn1;

    void build();
    void createControls();
    bool m_built = false;
};

extern TFsplash *Fsplash;
