/*
 * Compares what each input reads now with the text recorded for it, so no change flag is stored.
 * Adding an input or calling keep records that baseline, refill moves it to a newer stored value,
 * and show writes inputs without touching it. An unknown name counts as unchanged and empty.
 */
#include "shared/widgets/editor_fields.h"

#include <algorithm>

void EditorFields::add(const QString& name, std::function<QString()> read,
                       std::function<void(const QString&)> write) {
    Field field{name, std::move(read), std::move(write), QString()};
    field.filled = field.read();
    _fields.append(std::move(field));
}

void EditorFields::keep() {
    for (Field& field : _fields)
        field.filled = field.read();
}

bool EditorFields::changed() const {
    return std::any_of(_fields.cbegin(), _fields.cend(), [](const Field& f) { return f.read() != f.filled; });
}

bool EditorFields::changed(const QString& name) const {
    const Field* field = find(name);
    return field && field->read() != field->filled;
}

QString EditorFields::value(const QString& name) const {
    const Field* field = find(name);
    return field ? field->read() : QString();
}

EditorFields::Values EditorFields::values() const {
    Values out;
    for (const Field& field : _fields)
        out.insert(field.name, field.read());
    return out;
}

EditorFields::Values EditorFields::filledValues() const {
    Values out;
    for (const Field& field : _fields)
        out.insert(field.name, field.filled);
    return out;
}

void EditorFields::show(const Values& values) {
    for (const Field& field : _fields) {
        const auto value = values.constFind(field.name);
        if (value != values.constEnd() && *value != field.read())
            field.write(*value);
    }
}

QStringList EditorFields::refill(const Values& stored) {
    QStringList both;
    for (Field& field : _fields) {
        const auto now = stored.constFind(field.name);
        if (now == stored.constEnd() || *now == field.filled)
            continue;
        // Decided before the baseline moves: afterwards an untouched input still showing the old
        // text would pass for a user's change.
        const bool untouched = field.read() == field.filled;
        // The new unchanged state first: an input that reports its change on the way sees none.
        field.filled = *now;
        // Filled with A, typed B, stored C: B stays and the name is returned. Typed B, stored B:
        // no clash, and the field now counts as unchanged.
        if (untouched)
            field.write(*now);
        else if (field.read() != *now)
            both << field.name;
    }
    return both;
}

const EditorFields::Field* EditorFields::find(const QString& name) const {
    for (const Field& field : _fields) {
        // For a name added twice the first field wins here, while values() keeps the last.
        if (field.name == name)
            return &field;
    }
    return nullptr;
}
