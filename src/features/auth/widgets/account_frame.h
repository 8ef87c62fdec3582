#pragma once

#include "core/managers/validator_manager.h"
#include "core/providers/registry.h"
#include "features/auth/providers/account_session.h"

#include <QAbstractButton>
#include <QColor>
#include <QPushButton>
#include <QWidget>

class GlobalTitleBar;
class IconRain;
class PlainTextLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class ThemedSvgIcon;

// The frame of the account screens: the title bar, the falling-icons backdrop over the rest of
// the window, and above it a centred, scrollable card at most 400 pixels wide holding the
// screen's icon, its title and its own rows. The card may end in the failure line.
class AccountFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCardMaxWidth = 400;

    AccountFrame(Registry& registry, const QString& iconAsset, const QString& iconStyle,
                 QWidget* parent = nullptr);

    // The card's column below the title: the screen adds its rows here.
    QVBoxLayout* rows() const { return _rows; }
    void setTitle(const QString& title);
    // Shows the failure line while the state is an error with a message; adds it on first use.
    void showFailure(const AccountView& view);
    PlainTextLabel* failureLine() const { return _failure; }
    IconRain* rain() const { return _rain; }
    GlobalTitleBar* titleBar() const { return _titleBar; }

    // A colour of the current palette, or the fallback when the palette lacks the token.
    QColor color(const QString& token, const QColor& fallback) const;
    // The card the rows sit on.
    QColor cardColor() const;
    // The texts and links as they read on the card.
    QColor textColor() const;
    QColor fieldColor() const;
    QColor linkColor() const;
    QColor errorColor() const;

Q_SIGNALS:
    // The palette changed: the screen re-colours its own rows.
    void paletteChanged();

private:
    void applyPalette();

    Registry& _registry;
    GlobalTitleBar* _titleBar;
    IconRain* _rain;
    QScrollArea* _scroll;
    QWidget* _card;
    ThemedSvgIcon* _icon;
    PlainTextLabel* _title;
    QVBoxLayout* _rows;
    PlainTextLabel* _failure = nullptr;
};

// The card's main button, as wide as the card. While a request runs it is disabled and shows a
// turning ring in place of its label.
class AccountPrimaryButton final : public QPushButton {
    Q_OBJECT

public:
    explicit AccountPrimaryButton(QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    void setColors(const QColor& background, const QColor& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _loading = false;
    int _angle = 0;
    QColor _background;
    QColor _text;
    QTimer* _spin;
};

// A link text: reacts to a click and, when focused, to Space and Enter.
class AccountLink final : public QPushButton {
    Q_OBJECT

public:
    explicit AccountLink(QWidget* parent = nullptr);
    void setColor(const QColor& color);
};

// A line of plain text followed by a link.
class AccountLinkRow final : public QWidget {
    Q_OBJECT

public:
    explicit AccountLinkRow(QWidget* parent = nullptr);

    void setTexts(const QString& text, const QString& link);
    void setColors(const QColor& text, const QColor& link);
    AccountLink* link() const { return _link; }
    PlainTextLabel* label() const { return _text; }

Q_SIGNALS:
    void activated();

private:
    PlainTextLabel* _text;
    AccountLink* _link;
};

// The eye at the end of a password field: shows the closed eye while the text is hidden and the
// open one while it is shown; a click, Space or Enter flips it.
class AccountEyeToggle final : public QAbstractButton {
    Q_OBJECT

public:
    AccountEyeToggle(Registry& registry, QWidget* parent = nullptr);
    void setTextHidden(bool hidden);
    bool textHidden() const { return _hidden; }
    QString iconAsset() const;
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nameAfterState();

    ThemedSvgIcon* _icon;
    bool _hidden = true;
};

// A drawn check box (ticked or empty) in the card's text colour, with an optional text that a
// click also flips.
class AccountCheckBox final : public QAbstractButton {
    Q_OBJECT

public:
    explicit AccountCheckBox(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _color;
};

// The message sink of the account screens: hides the snack bar that shows, then shows the text
// alone in a floating snack bar, red for errors and orange for anything else.
ValidationMessageSink accountMessageSink(QWidget* anchor);

// Colours of the sink's snack bars.
inline const QColor kSinkErrorColor{0xD3, 0x2F, 0x2F};
inline const QColor kSinkOtherColor{0xEF, 0x6C, 0x00};
