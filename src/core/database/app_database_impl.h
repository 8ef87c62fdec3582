/*
 * Runs typed database operations as jobs on the worker's connection and brings their results back
 * to coroutines on the UI thread. Each operation takes its SQL, arguments or values out of the
 * query or change set first, so the job works on its own copies, and then awaits a WorkerCall that
 * carries the result or the exception back. Jobs that change rows report the table's id to the
 * context, and that report is handed over before the coroutine resumes. watch builds on select,
 * and inTransaction wraps a whole function in one job.
 */
#pragma once

// Template bodies of AppDatabase; included at the end of app_database.h only.

#include "core/database/app_database.h"

#include <exception>
#include <type_traits>

// The awaitable of one worker job: posts the job when the coroutine suspends and resumes the
// coroutine on the UI thread once the job ran, after the job's change report was delivered.
template <typename T, typename Fn> class AppDatabase::WorkerCall {
public:
    WorkerCall(AppDatabase* db, Fn fn)
        : _db(db)
        , _fn(std::move(fn)) {}

    bool await_ready() const noexcept { return false; }
    // The job writes its result through this pointer, so the object must stay in place until the
    // coroutine resumes. Callers keep it as a local of the suspended coroutine, and nothing here
    // touches it after the post.
    void await_suspend(std::coroutine_handle<> handle) {
        ++_db->_inFlight;
        _db->_worker.post([this, handle](WorkerContext& context) {
            try {
                if constexpr (std::is_void_v<T>)
                    _fn(context);
                else
                    _value.emplace(_fn(context));
            } catch (...) {
                // Kept instead of leaving the worker's job; await_resume throws it again inside
                // the waiting coroutine.
                _error = std::current_exception();
            }
            _db->resumeOnUiThread(context.takeChanged(), handle);
        });
    }
    // Moves the value out, so a call can be awaited only once.
    T await_resume() {
        if (_error)
            std::rethrow_exception(_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*_value);
    }

private:
    struct Empty {};
    AppDatabase* _db;
    Fn _fn;
    // A void job has no value to store and std::optional<void> cannot be instantiated, so Empty
    // takes its place.
    std::conditional_t<std::is_void_v<T>, Empty, std::optional<T>> _value;
    std::exception_ptr _error;
};

// Validation comes before the post, so an invalid change set never reaches the worker.
template <typename C> QCoro::Task<qint64> AppDatabase::insertRow(C c, InsertMode mode) {
    validateOrThrow(c, true);
    auto call =
        onWorker<qint64>([mask = presentMask(c), values = presentValues(c), mode](WorkerContext& context) {
            const TableInfo& info = C::tableInfo();
            const qint64 rowId = Statements::insert(context.connection(), info, mask, values, mode);
            context.report(info.id);
            return rowId;
        });
    co_return co_await call;
}

template <typename C> QCoro::Task<bool> AppDatabase::replaceRow(C c) {
    validateOrThrow(c, true);
    auto call = onWorker<bool>([mask = presentMask(c), values = presentValues(c)](WorkerContext& context) {
        const TableInfo& info = C::tableInfo();
        const bool changed = Statements::replace(context.connection(), info, mask, values) > 0;
        // A replace that matched no row leaves the table as it was: the caller gets false and no
        // change is reported.
        if (changed)
            context.report(info.id);
        return changed;
    });
    co_return co_await call;
}

template <typename R> QCoro::Task<QList<R>> AppDatabase::select(Query<R> query) {
    return selectMapped(std::move(query), [](R&& row) { return std::move(row); });
}

// convert runs on the worker thread, once for each row as it is read, so it must not touch state
// of the UI thread.
template <typename R, typename Convert>
QCoro::Task<QList<std::invoke_result_t<Convert, R&&>>> AppDatabase::selectMapped(Query<R> query,
                                                                                 Convert convert) {
    using Value = std::invoke_result_t<Convert, R&&>;
    auto call = onWorker<QList<Value>>(
        [sql = query.selectSql(), args = query.selectArguments(), convert](WorkerContext& context) {
            SqliteConnection& db = context.connection();
            QList<Value> values;
            // Lists are mostly reloaded with the same query: sizing the list from the last result
            // spares the growth steps that copy every value already read.
            int& expected = db.rowCountHint(sql);
            values.reserve(expected);
            db.forEachRow(db.cached(sql), args,
                          [&](const QList<SqlValue>& row) { values.append(convert(mapValues<R>(row))); });
            // expected is a reference into the connection's hint: after a result of 40 rows the
            // next run reserves 40, and if 55 come, the one after reserves 55.
            expected = int(values.size());
            return values;
        });
    co_return co_await call;
}

template <typename R> QCoro::Task<std::optional<R>> AppDatabase::selectSingle(Query<R> query) {
    // Asking for two rows is enough to tell "one" from "more than one".
    query.limit(2);
    QCoro::Task<QList<R>> pending = select(std::move(query));
    const QList<R> rows = co_await std::move(pending);
    // No row gives nullopt and one row is returned; five matches arrive here as two, because of
    // the limit, and throw.
    if (rows.size() > 1)
        throw DatabaseError(QStringLiteral("Expected at most one row of ") + R::tableInfo().name() +
                            QStringLiteral(", found more"));
    co_return rows.isEmpty() ? std::nullopt : std::optional<R>(rows.first());
}

template <typename R> QCoro::Task<int> AppDatabase::deleteWhere(Query<R> query) {
    auto call = onWorker<int>([sql = query.deleteSql(), args = query.arguments()](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        const int deleted = db.run(db.cached(sql), args);
        if (deleted > 0)
            context.report(R::tableInfo().id);
        return deleted;
    });
    co_return co_await call;
}

template <WithNeedsPush R> QCoro::Task<> AppDatabase::markSynced(QString id) {
    auto call = onWorker<void>([id](WorkerContext& context) {
        const TableInfo& info = R::tableInfo();
        SqliteConnection& db = context.connection();
        // The key joins operation and table because the text differs for each table.
        sqlite3_stmt* stmt = db.cached(Statements::key(Statements::Op::MarkSynced, info), [&] {
            return QStringLiteral("UPDATE \"") + info.name() +
                   QStringLiteral("\" SET \"needs_push\" = 0 WHERE \"id\" = ?");
        });
        if (db.run(stmt, {SqlValue(id)}) > 0)
            context.report(info.id);
    });
    co_await call;
}

// type_identity_t keeps onRows out of deduction: R comes from the query alone, so callers can pass
// a plain lambda.
template <typename R>
std::unique_ptr<QueryWatch>
AppDatabase::watch(Query<R> query, std::type_identity_t<std::function<void(const QList<R>&)>> onRows,
                   std::function<void(const QString&)> onError) {
    std::unique_ptr<QueryWatch> handle(new QueryWatch(this, tableBit(query.table)));
    QPointer<QueryWatch> guard(handle.get());
    handle->_start = [this, query, onRows, onError, guard] {
        // This coroutine lambda captures nothing on purpose: its closure is gone once the call
        // returns, while parameters are copied into the coroutine's frame and survive the wait for
        // the rows.
        [](AppDatabase* db, Query<R> q, std::function<void(const QList<R>&)> deliver,
           std::function<void(const QString&)> fail, QPointer<QueryWatch> watch) -> QCoro::Task<> {
            std::optional<QList<R>> rows;
            QString error;
            try {
                rows = co_await db->select(std::move(q));
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            // The caller may have destroyed the watch while the select ran; then neither callback
            // is called.
            if (!watch)
                co_return;
            if (rows)
                deliver(*rows);
            else if (fail)
                fail(error);
            // Tested again because the callback itself may have destroyed the watch.
            if (watch)
                watch->finished();
        }(this, query, onRows, onError, guard);
    };
    // The list holds a bare pointer; the caller owns the watch through the returned handle.
    _watches.append(handle.get());
    handle->trigger();
    return handle;
}

// work runs on the worker thread, and an exception from it, or from the commit, undoes the whole
// job and reaches the awaiting caller.
template <typename T> QCoro::Task<T> AppDatabase::inTransaction(std::function<T(Transaction&)> work) {
    auto call = onWorker<T>([work = std::move(work)](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        // Takes the write lock at once, so a busy database fails before any work is done. It
        // stands outside the try because a failed BEGIN leaves nothing to roll back.
        db.run(db.cached(QStringLiteral("BEGIN IMMEDIATE")));
        try {
            Transaction tx(context);
            if constexpr (std::is_void_v<T>) {
                work(tx);
                db.run(db.cached(QStringLiteral("COMMIT")));
            } else {
                // Held until the commit has succeeded, so a caller never gets a value from work
                // that was rolled back.
                T value = work(tx);
                db.run(db.cached(QStringLiteral("COMMIT")));
                return value;
            }
        } catch (...) {
            // Nothing of the job stays, so nothing is reported either.
            context.takeChanged();
            db.rollbackAfterFailure();
            throw;
        }
    });
    if constexpr (std::is_void_v<T>)
        co_await call;
    else
        co_return co_await call;
}
