#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>
#include <qcorotask.h>

class AssetLoader;

// A text role of the font configuration: only a size and a weight; views add family and colour.
struct TextStyle {
    qreal size = 14;
    int weight = 400;

    // A copy of base with this size (pixels) and weight.
    QFont applyTo(QFont base) const;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Text sizes and weights by role name ("Body", "Label", "SmallHeading"), read once from
// config/fonts.json. Until the file is read every role is unknown and views use their own style.
class FontManager final : public QObject {
    Q_OBJECT

public:
    explicit FontManager(const AssetLoader& assets, QObject* parent = nullptr);

    QCoro::Task<> load();
    std::optional<TextStyle> styleFor(const QString& role) const;
    bool loaded() const { return _loaded; }

private:
    QHash<QString, TextStyle> _styles;
    const AssetLoader& _assets;
    bool _loaded = false;
};
