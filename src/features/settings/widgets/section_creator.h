#pragma once

#include "shared/widgets/settings_ui.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class Registry;

// One row of the settings list. The icon is an SVG asset drawn in its icon style, or a glyph.
struct SettingsItem {
    struct SvgIcon {
        QString asset;
        QString style;
    };
    std::variant<SvgIcon, GlyphIcon::Glyph> icon;
    QString title;
    std::optional<QString> subtitle;
    std::function<void()> onTap;
    // Names the row for tests and accessibility.
    QString name;
    // For a row that switches something on and off: whether it is on (a screen reader reads the
    // row as a check box with this state).
    std::optional<bool> switchedOn = std::nullopt;
};

// The colours a section is drawn with.
struct SectionColors {
    QColor card;
    QColor text;
    QColor divider;
    // The page under the cards: the softer texts (headings, subtitles) are kept readable on it.
    QColor page = QColor(Qt::white);
};

// One titled section of the settings list: a rounded card holding its rows, with thin dividers
// between them.
class SectionCreator final : public QWidget {
    Q_OBJECT

public:
    SectionCreator(Registry& registry, const QString& title, const QList<SettingsItem>& items,
                   const SectionColors& colors, QWidget* parent = nullptr);
};

// A row of a section: icon, title, optional subtitle and a chevron; a tap anywhere runs it.
class SettingsRow final : public QWidget {
    Q_OBJECT

public:
    // `ground` is the colour the row is painted on; the subtitle and the chevron stay readable there.
    SettingsRow(Registry& registry, const SettingsItem& item, const QColor& text, const QColor& ground,
                QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString subtitle() const { return _subtitle; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> _onTap;
    QString _title;
    QString _subtitle;
    QColor _text;
    bool _hover = false;
};
