#pragma once

#include "shared/widgets/plain_text_label.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QBoxLayout;
class QDialog;
class QScrollArea;
class QToolButton;
class QSvgRenderer;

// Colours of the settings area's outcome messages.
namespace OutcomeColors {
inline const QColor success = QColor(0xFF4CAF50);
inline const QColor cancelled = QColor(0xFFFF9800);
inline const QColor failure = QColor(0xFFF44336);
// Red shade 700, for addresses that could not be opened.
inline const QColor linkFailure = QColor(0xFFD32F2F);
} // namespace OutcomeColors

// A rounded area in one colour, optionally outlined and raised; taps and long presses (a 500 ms
// hold, or a right click as desktop users expect) are reported when the panel is interactive.
// An interactive panel takes the keyboard focus: Enter or Space taps it, the menu key (or
// Shift+F10) long-presses it.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    explicit RoundedPanel(QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    void setBorder(const QColor& color, qreal width);
    void setRadius(qreal radius);
    void setRaised(bool raised);
    // The fill as it shows over `ground`, the shadow of a raised panel under it included: the
    // colour its texts are read on.
    QColor shownOver(const QColor& ground) const;
    void setOnTap(std::function<void()> onTap);
    void setOnLongPress(std::function<void()> onLongPress);

    static constexpr int longPressMs = 500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateKeyboard();

    QColor _fill = Qt::transparent;
    QColor _border = Qt::transparent;
    qreal _borderWidth = 0;
    qreal _radius = 12;
    bool _raised = false;
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    QTimer _hold;
    bool _longPressed = false;
};

// A plain-text label with a pixel size, weight and colour.
// The style sheet of a filled, rounded button with white text.
QString filledButtonStyle(const QColor& fill);

PlainTextLabel* styledLabel(const QString& text, int pixelSize, int weight, const QColor& color,
                            QWidget* parent = nullptr);
void setLabelColor(QWidget* label, const QColor& color);

// The round back button laid over a page's top left corner: a white arrow on a dark disc.
class RoundBackButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoundBackButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 40); }

    // Keeps the button over its parent's top corner where reading starts (the left, or the
    // right in right-to-left languages), `inset` from the side and `top` from the top.
    void pinToStart(int inset, int top);

    // The strip a page pinning the button at the usual place (12, 12) keeps free at its top:
    // its scrolling content starts below it, so no heading ever passes under the button.
    static constexpr int kClearance = 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::optional<QPoint> _pin;
};

// The bar across the top of the devices and update pages: a title and one refresh action.
class PageTopBar final : public QWidget {
    Q_OBJECT

public:
    PageTopBar(const QString& title, const QString& refreshTooltip, QWidget* parent = nullptr);
    void setColors(const QColor& background, const QColor& text);
    void setTitle(const QString& title);
    QString title() const;
    QAbstractButton* refreshButton() const;

Q_SIGNALS:
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainTextLabel* _title;
    QToolButton* _refresh;
    QColor _background;
};

// Finishes a yes/no dialog whose content the caller laid into `column`: adds Cancel and the
// confirming button (object names for tests, an optional style sheet for the confirming one),
// shows the dialog without blocking the event loop and answers whether the user confirmed.
// The dialog is deleted once the answer has arrived.
struct DialogChoice {
    QString text;
    QString objectName;
    QString styleSheet = QString();
};
QCoro::Task<bool> askYesNo(QDialog* dialog, QBoxLayout* column, const DialogChoice& cancel,
                           const DialogChoice& confirm);

// The start of such a dialog: its object name, window title and a wrapped message in a column
// the caller may add to before asking. When `parent` goes before the answer, the answer is no.
struct QuestionDialog {
    QDialog* dialog;
    QBoxLayout* column;
};
QuestionDialog makeQuestion(QWidget* parent, const QString& objectName, const QString& title,
                            const QString& message);

// A small one-colour icon of the settings rows and pages, drawn from the application's own SVG
// icons under "assets/icons/glyph/" in the colour given (its opacity included).
class GlyphIcon final : public QWidget {
    Q_OBJECT

public:
    enum class Glyph {
        Devices,
        Mail,
        ContactSupport,
        Description,
        Gavel,
        PrivacyTip,
        Cookie,
        Security,
        Accessible,
        Person,
        Notifications,
        Tune,
        WebAsset,
        Camera,
        MusicNote,
        ChatBubble,
        Code,
        Chat,
        Email,
        Chevron,
        Error,
        Info,
        Clock,
        Globe,
        Delete,
        Refresh,
        Add,
        Download,
        Logout,
        Android,
        Apple,
        Computer,
        Window,
        Terminal,
        Star,
        Save,
        ArrowBack
    };
    GlyphIcon(Glyph glyph, const QColor& color, int size = 24, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    Glyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return QSize(_size, _size); }
    // Whether the icon's asset was found and read.
    bool isLoaded() const;

    // The asset path of a glyph ("assets/icons/glyph/icon-....svg").
    static QString assetFor(Glyph glyph);
    // The glyph as a picture, for buttons that show an icon of their own.
    static QPixmap pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);
    static QList<Glyph> allGlyphs();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    Glyph _glyph;
    QColor _color;
    int _size;
    QSvgRenderer* _renderer;
};

class Registry;
class QVBoxLayout;

// A page of the devices/update kind: the top bar over a frameless scroll area, and the round
// back button over the bar's corner, which pops the page. The page and its bar take the
// palette's deepest tone; every rebuild fills the scroll area anew at the same scroll position.
class TopBarPage : public QWidget {
    Q_OBJECT

public:
    PageTopBar* topBar() const { return _bar; }

protected:
    TopBarPage(Registry& registry, const QString& title, const QString& refreshTooltip,
               QWidget* parent = nullptr);

    // Builds the content again; also runs when the palette changes.
    virtual void rebuild() = 0;

    struct Colors {
        QColor background;
        QColor text;
        QColor faint;
        QColor accent;
    };
    // Paints the page and its bar in the palette's colours and answers them.
    Colors applyColors();
    // A new content widget painted like the page, and its column.
    QVBoxLayout* startContent(const QString& objectName, int margin);
    // Shows the started content in place of the old one.
    void showContent();
    // The centred failure block: an error sign, a heading, the message and a retry button.
    void addFailure(QVBoxLayout* column, const QString& heading, const QString& message,
                    const QString& messageName, std::function<void()> retry);

    Registry& _registry;
    PageTopBar* _bar;
    QScrollArea* _scroll;
    QWidget* _back;

private:
    QWidget* _content = nullptr;
    Colors _colors;
};
