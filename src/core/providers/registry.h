#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class Registry;

// A typed key that the registry resolves lazily: the first read creates the holder with the
// provider's factory, later reads return the same object.
template <typename T> class Provider {
    static_assert(std::is_base_of_v<QObject, T>, "holders are QObjects");

public:
    using Factory = std::function<T*(Registry&)>;

    Provider(QString key, Factory factory)
        : _key(std::move(key))
        , _factory(std::move(factory)) {}

    const QString& key() const { return _key; }
    T* create(Registry& registry) const { return _factory(registry); }

private:
    QString _key;
    Factory _factory;
};

// A family of providers keyed by an argument, e.g. timerDataForWorkspaceProvider(workspaceId).
template <typename T, typename Arg> class ProviderFamily {
public:
    using Factory = std::function<T*(Registry&, const Arg&)>;

    ProviderFamily(QString key, Factory factory)
        : _key(std::move(key))
        , _factory(std::move(factory)) {}

    Provider<T> operator()(const Arg& arg) const {
        return Provider<T>(_key + QLatin1Char('(') + argKey(arg) + QLatin1Char(')'),
                           [factory = _factory, arg](Registry& r) { return factory(r, arg); });
    }

private:
    static QString argKey(const Arg& arg) {
        if constexpr (std::is_convertible_v<Arg, QString>)
            return QString(arg);
        else
            return QString::number(arg);
    }

    QString _key;
    Factory _factory;
};

// Owns every state holder of the process. Created once in main and alive until exit; holders
// are destroyed in reverse order of creation, so a holder may rely on those it read while
// being built. Before the first one goes, holders with work in flight (WorkInFlight) end it.
class Registry final : public QObject {
    Q_OBJECT

public:
    explicit Registry(QObject* parent = nullptr);
    ~Registry() override;

    template <typename T> T* read(const Provider<T>& provider) {
        if (QObject* existing = _holders.value(provider.key()))
            return static_cast<T*>(existing);
        T* created = provider.create(*this);
        adopt(provider.key(), created);
        return created;
    }

    template <typename T> bool contains(const Provider<T>& provider) const {
        return _holders.contains(provider.key());
    }

    // Puts a ready-made holder in place of a provider's own (tests, and holders whose
    // dependencies main builds itself). Takes ownership.
    template <typename T> void override(const Provider<T>& provider, T* holder) {
        drop(provider.key());
        adopt(provider.key(), holder);
    }

    // Destroys a family member's holder so the next read builds it anew.
    template <typename T> void invalidate(const Provider<T>& provider) { drop(provider.key()); }

private:
    void adopt(const QString& key, QObject* holder);
    void drop(const QString& key);

    QHash<QString, QObject*> _holders;
    std::vector<std::unique_ptr<QObject>> _order;
};
