#pragma once

#include <QFile>
#include <QLockFile>
#include <QString>
#include <memory>

// The file a pull's answer is written to as it arrives ("pull-XXXXXX.json" in a folder), locked by
// the process that writes it for as long as it lives ("pull-XXXXXX.lock" beside it): several
// running copies of the program may share one cache folder, whatever order they start in, and
// each removes only the answers no living process holds. The file goes with the object.
class AnswerFile {
public:
    // A new answer file in `folder`, open for writing. Throws ApiAnswerNotKept when none can be
    // made there.
    static std::unique_ptr<AnswerFile> create(const QString& folder);
    ~AnswerFile();
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

    QFile& file() { return _file; }

    // A handle of its own on the open answer, for reading it on any thread: whatever becomes of
    // the file's name meanwhile (another program clearing the folder), what arrived is read. It
    // outlives the answer file as long as it is kept.
    class Reading {
    public:
        explicit Reading(int handle)
            : _handle(handle) {}
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        // Opens `file` on the answer, at its start; false (with the file's error) when it cannot.
        bool open(QFile& file) const;

    private:
        int _handle;
    };
    // Throws JsonStream::ReadError when no such handle can be had.
    std::shared_ptr<const Reading> reading() const;

    // Removes the answers of `folder` that no living process holds: those a run of the program
    // left when it ended in the middle of a pull (killed, or ended by the system). Nothing else.
    static void clearLeftovers(const QString& folder);

private:
    AnswerFile(const QString& path, std::unique_ptr<QLockFile> lock);

    QFile _file;
    bool _made = false;
    std::unique_ptr<QLockFile> _lock;
};
