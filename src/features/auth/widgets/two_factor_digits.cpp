/*
 * Spreads a two-factor code over single-character boxes and joins it again for the completion
 * callback. Typing reaches TwoFactorDigits::changed() through each box's textChanged, which moves
 * the focus and reports a filled last box. A paste takes another way: the box checks the clipboard
 * in pasteCode() and emits codePasted, and the row's fill() writes the boxes one by one, which
 * runs changed() for each box whose text differs.
 */
#include "features/auth/widgets/two_factor_digits.h"

#include "core/platform/clipboard.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

TwoFactorDigitBox::TwoFactorDigitBox(QWidget* parent)
    : QLineEdit(parent) {
    setMaxLength(1);
    setAlignment(Qt::AlignCenter);
    // A hint for on-screen keyboards only: any character is accepted.
    setInputMethodHints(Qt::ImhDigitsOnly);
    setFixedSize(46, 56);
    QFont big = font();
    big.setPixelSize(22);
    big.setWeight(QFont::DemiBold);
    setFont(big);
}

// Takes the paste only when the trimmed text has exactly kLength characters: " 123456 " is taken,
// "12345" is not. False, also given when no clipboard was set, tells the caller to fall back to
// the ordinary paste of a line edit.
bool TwoFactorDigitBox::pasteCode() {
    const QString text = _clipboard ? _clipboard->text().trimmed() : QString();
    if (text.size() != TwoFactorDigits::kLength)
        return false;
    Q_EMIT codePasted(text);
    return true;
}

void TwoFactorDigitBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && pasteCode())
        return;
    QLineEdit::keyPressEvent(event);
}

void TwoFactorDigitBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QStringLiteral("edit-paste")) {
            // Drops the line edit's own paste from the menu action; otherwise it would run as well
            // as the handler connected below.
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                if (!pasteCode())
                    paste();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->popup(event->globalPos());
}

TwoFactorDigits::TwoFactorDigits(const QColor& boxColor, const QColor& textColor,
                                 std::function<void(const QString&)> onCompleted, Clipboard* clipboard,
                                 QWidget* parent)
    : QWidget(parent)
    , _onCompleted(std::move(onCompleted)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    // The code reads left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    for (int i = 0; i < kLength; ++i) {
        auto* box = new TwoFactorDigitBox(this);
        box->setObjectName(QStringLiteral("digit%1").arg(i));
        box->_clipboard = clipboard;
        row->addWidget(box);
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString& text) { changed(i, text); });
        connect(box, &QLineEdit::returnPressed, this, &TwoFactorDigits::submitted);
        connect(box, &TwoFactorDigitBox::codePasted, this, &TwoFactorDigits::fill);
        if (!_boxes.isEmpty())
            setTabOrder(_boxes.constLast(), box);
        _boxes << box;
    }
    row->addStretch();
    // Comes after the loop because it styles the boxes already in _boxes.
    setColors(boxColor, textColor);
}

QString TwoFactorDigits::code() const {
    QString code;
    for (const TwoFactorDigitBox* box : _boxes)
        code += box->text();
    return code;
}

void TwoFactorDigits::setColors(const QColor& boxColor, const QColor& textColor) {
    const QString style =
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid transparent; "
                       "border-radius: 10px; }"
                       "QLineEdit:focus { border: 2px solid %2; }")
            .arg(boxColor.name(QColor::HexArgb), textColor.name(QColor::HexArgb));
    for (TwoFactorDigitBox* box : std::as_const(_boxes))
        box->setStyleSheet(style);
}

// Replacing a character moves the focus forward just as a first one does. The callback depends on
// the last box alone, so it receives fewer than kLength characters when an earlier box is empty.
void TwoFactorDigits::changed(int index, const QString& text) {
    if (!text.isEmpty() && index < kLength - 1)
        _boxes.at(index + 1)->setFocus();
    if (text.isEmpty() && index > 0)
        _boxes.at(index - 1)->setFocus();
    if (index == kLength - 1 && !text.isEmpty() && _onCompleted)
        _onCompleted(code());
}

// With 123456 in the boxes, pasting 987656 leaves the last box at 6, so its textChanged stays
// silent and the callback is run after the loop. The comparison has to be made before the loop
// overwrites that box.
void TwoFactorDigits::fill(const QString& code) {
    // Box by box, so the last one completes the code as typing would; a last box that keeps
    // its character sees no change and completes it here.
    const bool lastUnchanged = _boxes.constLast()->text() == code.mid(kLength - 1, 1);
    for (int i = 0; i < kLength; ++i)
        _boxes.at(i)->setText(code.mid(i, 1));
    if (lastUnchanged && _onCompleted)
        _onCompleted(this->code());
}
