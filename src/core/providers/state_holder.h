#pragma once

#include <QObject>
#include <utility>

// Non-template base so that views can connect to any holder's change signal.
class HolderBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A holder publishing one immutable value. set() publishes a new value and emits changed() only
// when it differs; previous() is the value before the last change, for listeners that compare.
template <typename T> class StateHolder : public HolderBase {
public:
    explicit StateHolder(T initial = T(), QObject* parent = nullptr)
        : HolderBase(parent)
        , _state(initial)
        , _previous(std::move(initial)) {}

    const T& state() const { return _state; }
    const T& previous() const { return _previous; }

    void set(T value) {
        if (value == _state)
            return;
        _previous = std::exchange(_state, std::move(value));
        Q_EMIT changed();
    }

private:
    T _state;
    T _previous;
};
