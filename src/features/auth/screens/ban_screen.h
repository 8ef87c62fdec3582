#pragma once

#include "core/providers/registry.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class PlainTextLabel;
#include <QFrame>
class QLabel;
class QPushButton;
class QScrollArea;

// The notice a suspended user reads in place of every page: the reason the server gave and, when
// known, the moment the account comes back. It has no controls.
class BanScreen final : public QWidget {
    Q_OBJECT

public:
    BanScreen(Registry& registry, std::optional<QString> reason, std::optional<QDateTime> end,
              QWidget* parent = nullptr);

    // Day/month/year " at " HH:MM, in local time: a time the server sent in UTC ("Z") is shown as
    // the user's clock reads it.
    static QString _formatDate(const QDateTime& value);

    PlainTextLabel* reasonText() const { return _reason; }
    PlainTextLabel* endText() const { return _end; }
    QPushButton* signOutButton() const { return _signOut; }
    QWidget* reasonBox() const { return _reasonBox; }
    QWidget* endBlock() const { return _endBlock; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void applyColors();

    Registry& _registry;
    std::optional<QString> _reasonValue;
    std::optional<QDateTime> _endValue;
    QLabel* _icon;
    PlainTextLabel* _title;
    PlainTextLabel* _description;
    QFrame* _reasonBox;
    PlainTextLabel* _reasonLabel;
    PlainTextLabel* _reason;
    QWidget* _endBlock;
    PlainTextLabel* _endLabel;
    PlainTextLabel* _end;
    PlainTextLabel* _support;
    QPushButton* _signOut;
    QScrollArea* _scroll;
    QColor _background;
};
