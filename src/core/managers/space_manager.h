#pragma once

#include <QHash>
#include <QMarginsF>
#include <QObject>
#include <QString>
#include <qcorotask.h>

class AssetLoader;

// Margins and spacing by role name ("panel", "section"), read from config/spacing.json.
class SpaceManager final : public QObject {
    Q_OBJECT

public:
    explicit SpaceManager(const AssetLoader& assets, QObject* parent = nullptr);

    // Reads the file again on every call; roles it names are replaced, others kept.
    QCoro::Task<> load();
    // Equal insets of the role's margin; zero for an unknown role.
    QMarginsF margin(const QString& role) const;
    // The role's spacing; 0 for an unknown role.
    qreal spacing(const QString& role) const;

private:
    struct SpaceRole {
        qreal margin = 0;
        qreal spacing = 0;
    };
    const AssetLoader& _assets;
    QHash<QString, SpaceRole> _roles;
};
