#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include "data/comprobacionvalores.h"

#include <functional>
#include <memory>
#include <optional>

namespace data {

class Recordset;

// One row of a recordset as a predicate sees it. Fields by name without
// regard to case; a missing field gives Empty.
class RecordView
{
public:
    QVariant value(QStringView field) const;
    QVariant value(int column) const;
    const Recordset &recordset() const { return *m_recordset; }

private:
    friend class Recordset;
    RecordView(const Recordset *recordset, const QList<QVariant> *values)
        : m_recordset(recordset)
        , m_values(values)
    { }
    const Recordset *m_recordset;
    const QList<QVariant> *m_values;
};

// Client-side rows of one query, with a current row, as the windows and
// engines use a recordset: BOF/EOF, moves, finds, filter and sort on the rows
// held, and AddNew/Update/Delete written back to one base table by its key
// with bound values.
//
// Rows are read at open() (and requery()) from a prepared query with bound
// values; the query is not kept. The connection is looked up by name at each
// use, so a connection that its owner reopens keeps serving the recordset.
//
// Positions: the current row is one of the rows, or BOF (before the first) or
// EOF (after the last). An empty recordset is at BOF and EOF at once. The ADO
// names are kept as aliases (MoveNext, RecordCount, AbsolutePosition...);
// EOF is a C macro, so that one is eof() only.
//
// Values are QVariants: Null is a null QVariant (common::isNullValue), Empty
// and Null written into a field are stored as a null of the field's type.
// Booleans are written as -1 and 0. On SQLite, columns of the base table (or
// of the table a result column comes from) declared DATE, DATETIME/TIMESTAMP
// or TIME are read as QDate, QDateTime and QTime, as the servers give them.
//
// Editing: setValue() on the current row changes the row held; on an
// updatable recordset it also starts an edit (editMode() Edit) that update()
// writes and cancelUpdate() undoes. Moving off a row with a pending edit
// writes it first, as ADO does; when that write fails the move does not
// happen. A recordset is updatable when its base table and key column are
// known: given by setBaseTable(), or taken from a query of the form
// "SELECT ... FROM <table> [WHERE|ORDER BY|LIMIT ...]" with the table's
// primary key. Without them edits stay in the rows held (nothing to save).
// Writes are last-writer-wins: the row is found by its key alone. Values are
// checked before they are bound (comprobarValor): a text too long for its
// column or with invalid characters, NaN or infinity fails the write with
// errorValorRechazado's error, on every engine alike.
//
// value() and setValue() throw common::VbError, as VB's runtime gives its
// errors: 3704 on a closed recordset, 3021 without a current row, 3265 for a
// field that does not exist. Every other member answers False or a neutral
// value on failure and keeps the reason in lastError().
class Recordset : public QObject
{
    Q_OBJECT

public:
    // AbsolutePosition when there is no current row (ADO's values).
    enum Position { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
    enum class EditMode { None, Edit, Add };
    enum class SearchDirection { Forward, Backward };
    using Predicate = std::function<bool(const RecordView &)>;

    explicit Recordset(QObject *parent = nullptr);
    ~Recordset() override;

    // --- opening --------------------------------------------------------------

    // Runs `sql` with the `binds` bound in order to its "?" placeholders and
    // holds the rows; the current row is the first (BOF/EOF when there is
    // none). A pending edit, the filter and the sort are dropped. False, with
    // the recordset closed, when the query fails.
    bool open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    bool Open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {})
    {
        return open(db, sql, binds);
    }
    // The table that AddNew/Update/Delete write and its key column; an empty
    // key means the table's primary key, an empty table the one the query
    // names. Both names must be plain identifiers: false when refused. Holds
    // for later opens too.
    bool setBaseTable(const QString &table, const QString &keyField = QString());
    QString baseTable() const;
    QString keyField() const;
    bool isUpdatable() const;
    // Runs the query again with the same values; the filter and sort stay, the
    // current row is the first. A pending edit is written first.
    bool requery();
    bool Requery() { return requery(); }
    void close();
    void Close() { close(); }
    bool isOpen() const { return m_open; }
    // 0 closed, 1 open (adStateClosed, adStateOpen).
    int State() const { return m_open ? 1 : 0; }

    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const;
    QString sql() const { return m_sql; }
    QVariantList binds() const { return m_binds; }
    // The error of the last failed call; cleared by each call that works.
    QSqlError lastError() const { return m_error; }
    // What the user reads of it: textoFalloUsuario (the driver's text goes
    // to the log).
    QString lastErrorText() const;
    bool hasError() const { return m_error.isValid(); }

    // --- fields ---------------------------------------------------------------

    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const;
    QStringList fieldNames() const { return m_fields; }
    // Without regard to case; -1 when missing.
    int fieldIndex(QStringView name) const;
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    QMetaType fieldType(int column) const;

    // --- position -------------------------------------------------------------

    int recordCount() const { return int(m_view.size()); }
    int RecordCount() const { return recordCount(); }
    bool bof() const;
    bool BOF() const { return bof(); }
    // True after the last row. (ADO's EOF; EOF is a macro.)
    bool eof() const;
    // Open and on a row.
    bool hasCurrentRow() const;
    // 0-based index of the current row among the rows held; -1 without one.
    int currentRow() const;
    // 1-based, as ADO; adPosBOF, adPosEOF, or adPosUnknown when closed or empty.
    int absolutePosition() const;
    int AbsolutePosition() const { return absolutePosition(); }
    // To row `position` (1-based); false when out of range.
    bool setAbsolutePosition(int position);

    // False (the position unchanged) on an empty or closed recordset, past the
    // ends, or when a pending edit cannot be written.
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    // n rows on from the current one; past an end gives BOF or EOF, and a move
    // away from an end it already stands at fails.
    bool move(int rows);
    // To the 0-based row `row`.
    bool moveToRow(int row);
    bool MoveFirst() { return moveFirst(); }
    bool MoveLast() { return moveLast(); }
    bool MoveNext() { return moveNext(); }
    bool MovePrevious() { return movePrevious(); }
    bool Move(int rows) { return move(rows); }

    // --- finding, filter, sort ------------------------------------------------

    // From the current row (skipping `skipRecords` rows first) in the
    // direction given, to the first row that meets `predicate`; from BOF a
    // forward search starts at the first row, from EOF a backward one at the
    // last. Not found: EOF (forward) or BOF (backward), and false.
    bool find(const Predicate &predicate, SearchDirection direction = SearchDirection::Forward,
              int skipRecords = 0);
    bool Find(const Predicate &predicate, SearchDirection direction = SearchDirection::Forward,
              int skipRecords = 0)
    {
        return find(predicate, direction, skipRecords);
    }
    // The field equals the value: numbers by value, text without regard to
    // case, Null equals nothing.
    static Predicate fieldEquals(const QString &field, const QVariant &value);
    // The field's text begins with `prefix`, without regard to case.
    static Predicate fieldBeginsWith(const QString &field, const QString &prefix);

    // Only the rows that meet `predicate` are held in view; the current row
    // becomes the first of them. An empty predicate shows every row.
    bool setFilter(const Predicate &predicate);
    bool clearFilter() { return setFilter(Predicate()); }
    bool isFiltered() const { return bool(m_filter); }
    // "campo [ASC|DESC], ..." over the fields held (names without regard to
    // case); empty for the query's order. The current row stays current.
    // Null sorts first, numbers by value, text in the Spanish order.
    bool setSort(const QString &spec);
    QString sort() const { return m_sortSpec; }

    // A value that finds the current row again (until the next open or
    // requery); Empty without a current row.
    QVariant bookmark() const;
    bool setBookmark(const QVariant &bookmark);
    QVariant Bookmark() const { return bookmark(); }

    // --- values ---------------------------------------------------------------

    QVariant value(QStringView field) const;
    QVariant value(int column) const;
    void setValue(QStringView field, const QVariant &value);
    void setValue(int column, const QVariant &value);
    // Any row, for views: Empty out of range; never throws.
    QVariant valueAt(int row, int column) const;

    // --- writing --------------------------------------------------------------

    EditMode editMode() const { return m_editMode; }
    // A new row of Nulls at the end, made current; update() inserts it with
    // the fields that were set, cancelUpdate() drops it.
    bool addNew();
    // Writes the pending edit or new row; true when there was nothing to write.
    // On failure the edit stays pending, so that it can be tried again.
    bool update();
    // Undoes the pending edit, or drops the new row (the row current before
    // addNew() becomes current again).
    bool cancelUpdate();
    // Deletes the current row from the base table and the rows held; the row
    // after it becomes current (EOF when it was the last).
    bool remove();
    bool AddNew() { return addNew(); }
    bool Update() { return update(); }
    bool CancelUpdate() { return cancelUpdate(); }
    bool Delete() { return remove(); }

Q_SIGNALS:
    // Before and after the current row changes (also to BOF or EOF).
    void aboutToMove();
    void moved();
    // Before and after the rows held are replaced (open, requery, close,
    // filter, sort).
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void valueChanged(int row, int column);

private:
    struct Row
    {
        qint64 id = 0;
        QList<QVariant> values;
    };
    using RowPtr = std::shared_ptr<Row>;

    void setError(const QString &text);
    void setError(const QSqlError &error) { m_error = error; }
    void clearError() { m_error = QSqlError(); }
    bool load(const QSqlDatabase &db);
    void readColumnTypes(const QSqlDatabase &db, const QStringList &tables);
    void rebuildView();
    void setCurrent(int index);
    bool commitPending();
    bool resolveBaseTable() const;
    bool writeRow();
    std::optional<QSqlQuery> writeStatement(const QSqlDatabase &db, const QVarLengthArray<int, 64> &columns);
    void dropStatements() const;
    void checkCurrent(int column) const;
    int requireField(QStringView field) const;

    QString m_connection;
    QString m_sql;
    QVariantList m_binds;
    bool m_open = false;
    QStringList m_fields;
    QList<QMetaType> m_types;
    QHash<QString, int> m_fieldIndex; // folded name -> column
    QStringList m_foldedFields; // per column
    mutable int m_lastField = -1; // the column fieldIndex() found last
    QList<RowPtr> m_all;
    QList<RowPtr> m_view;
    int m_current = 0;
    qint64 m_nextId = 1;
    Predicate m_filter;
    QString m_sortSpec;
    QList<QPair<int, bool>> m_sortKeys; // column, descending

    EditMode m_editMode = EditMode::None;
    QList<QVariant> m_original;
    QList<bool> m_dirty;
    RowPtr m_rowBeforeAdd;

    // Base table, resolved once per open.
    QString m_table;
    QString m_key;
    bool m_tableGiven = false;
    mutable bool m_resolved = false;
    mutable bool m_updatable = false;
    mutable QString m_quotedTable;
    mutable int m_keyColumn = -1;
    mutable QList<QString> m_quotedColumns; // per field; empty when not a column of the table
    mutable QList<AnchoColumna> m_widths; // per field, from the schema
    // Prepared INSERT and UPDATE statements by kind and column set, for the
    // session they were prepared on; dropped when the base table is resolved
    // again.
    mutable QHash<QByteArray, QSqlQuery> m_statements;
    mutable const void *m_statementHandle = nullptr;
    mutable qint64 m_statementSession = 0;
    QList<QVariant> m_bindValues;

    QSqlError m_error;
};

// --- helpers of the database object around a recordset ------------------------

// How many times updateWithRetries() tries again, and the pause between tries.
struct UpdateRetry
{
    int retries = 5;
    int pauseMs = 2000;
};

// Saves the pending row: update(), then, while it fails for a reason that can
// pass later (a busy or locked database, a lost connection), up to
// `retry.retries` more tries, letting pending events run and pausing before
// each. A refusal (a repeated key, a value the column cannot hold, a faulty
// statement) is not tried again. The result is the outcome of the last try.
// When it failed and `MostrarError` is set, a refusal is shown as "Error en
// UPDATE: <error>" (critical icon, OK); any other failure asks "Error en
// UPDATE: <error>. ¿Desea volver a intentar la operación?" (critical icon,
// Yes and No), and Yes starts the tries again.
bool updateWithRetries(Recordset *rs, bool MostrarError, const UpdateRetry &retry = UpdateRetry());

// Each field of `origen`, in order, into the field of the same name of
// `Destino`'s current row; neither is moved or saved. An error (a name that
// `Destino` lacks) shows "Error en copiarregistro: <error>" with the
// exclamation icon and gives False; fields copied before stay copied.
bool CopiarRegistro(Recordset *origen, Recordset *Destino);

// True when a next row exists; moves to it unless only asking. False without
// a current row, on the last row (which stays current) and on any error.
bool MoverSiguiente(Recordset *rs, bool SoloPregunta);
// The same towards the first row.
bool MoverAnterior(Recordset *rs, bool SoloPregunta);
// One row back unless at EOF (it does not go to the first row); False on an
// error (a missing recordset, a move from BOF).
bool MoverPrimero(Recordset *rs);

} // namespace data
