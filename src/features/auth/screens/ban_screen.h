#pragma once

#include "core/providers/registry.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class PlainTextLabel;
#include <QFrame>
class QLabel;
class QPushButton;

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

    PlainTextLabel* reasonText() const { return m_reason; }
    PlainTextLabel* endText() const { return m_end; }
    QPushButton* signOutButton() const { return m_signOut; }
    QWidget* reasonBox() const { return m_reasonBox; }
    QWidget* endBlock() const { return m_endBlock; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void applyColors();

    Registry& m_registry;
    std::optional<QString> m_reasonValue;
    std::optional<QDateTime> m_endValue;
    QLabel* m_icon;
    PlainTextLabel* m_title;
    PlainTextLabel* m_description;
    QFrame* m_reasonBox;
    PlainTextLabel* m_reasonLabel;
    PlainTextLabel* m_reason;
    QWidget* m_endBlock;
    PlainTextLabel* m_endLabel;
    PlainTextLabel* m_end;
    PlainTextLabel* m_support;
    QPushButton* m_signOut;
    QColor m_background;
};
