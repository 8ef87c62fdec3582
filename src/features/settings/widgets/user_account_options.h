#pragma once

#include "shared/widgets/settings_ui.h"

#include <optional>

class Registry;

// The avatar circle of the signed-in user: the first letter of the name on the brand colour.
class AccountAvatar final : public QWidget {
    Q_OBJECT

public:
    AccountAvatar(int diameter, int letterPixelSize, QWidget* parent = nullptr);
    void setLetter(const QString& letter);
    QString letter() const { return _letter; }
    QSize sizeHint() const override { return QSize(_diameter, _diameter); }

    // The user name's first character upper-cased, "U" when the name is absent or empty.
    static QString letterFor(const std::optional<QString>& username);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _diameter;
    int _letterSize;
    QString _letter;
};

// The account tile at the top of the settings list: the signed-in user's name and e-mail,
// following the user's state; a tap opens the account page.
class UserAccountOptions final : public RoundedPanel {
    Q_OBJECT

public:
    explicit UserAccountOptions(Registry& registry, QWidget* parent = nullptr);

    void setColors(const QColor& card, const QColor& text);
    QString titleText() const;
    QString subtitleText() const;
    AccountAvatar* avatar() const { return _avatar; }

private:
    void refreshTexts();

    Registry& _registry;
    AccountAvatar* _avatar;
    PlainTextLabel* _title;
    PlainTextLabel* _subtitle;
    GlyphIcon* _chevron;
};
