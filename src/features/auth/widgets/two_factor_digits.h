#pragma once

#include "core/providers/registry.h"

#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QWidget>
#include <functional>

class Clipboard;

// One box of the code: holds one character; a pasted code of six characters goes to the row.
class TwoFactorDigitBox final : public QLineEdit {
    Q_OBJECT

public:
    explicit TwoFactorDigitBox(QWidget* parent = nullptr);

Q_SIGNALS:
    // A paste whose text, without spaces around it, is a whole code.
    void codePasted(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TwoFactorDigits;
    Clipboard* _clipboard = nullptr;
    bool pasteCode();
};

// The six one-character boxes of the two-factor code. Typing moves the focus forward, deleting
// moves it back, and a change of the last box hands the joined code to the completion callback.
class TwoFactorDigits final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLength = 6;

    TwoFactorDigits(const QColor& boxColor, const QColor& textColor,
                    std::function<void(const QString&)> onCompleted, Clipboard* clipboard = nullptr,
                    QWidget* parent = nullptr);

    // The boxes' texts joined in order.
    QString code() const;
    const QList<TwoFactorDigitBox*>& boxes() const { return _boxes; }
    void setColors(const QColor& boxColor, const QColor& textColor);

Q_SIGNALS:
    // Enter in any box.
    void submitted();

private:
    void changed(int index, const QString& text);
    void fill(const QString& code);

    QList<TwoFactorDigitBox*> _boxes;
    std::function<void(const QString&)> _onCompleted;
};
