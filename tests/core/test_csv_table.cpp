// Plans as spreadsheets save them: line ends, a byte-order mark and quoted cells read as the
// same table; what a spreadsheet could get wrong is refused with its line; a written row reads
// back as the cells it was made of.

#include "core/fleet/csv_table.h"

#include <QTest>

using namespace netvora;

namespace {

using Rows = QList<QStringList>;

// Puts the header in front of the data rows as QStrings, so one QCOMPARE checks both against a
// table that lists the header first; a table with no header still yields an empty first list.
Rows RowsOf(const CsvTable &table)
{
    Rows rows{QStringList()};
    for (const std::string &cell : table.header)
        rows.front() << QString::fromStdString(cell);
    for (const auto &row : table.rows) {
        QStringList cells;
        for (const std::string &cell : row)
            cells << QString::fromStdString(cell);
        rows << cells;
    }
    return rows;
}

} // namespace

class TestCsvTable : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void rowsReadBack();
};

void TestCsvTable::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Rows>("rows"); // the header first
    QTest::addColumn<QList<int>>("lines");

    const Rows plain{{"mac", "server_name"}, {"02:00:5E:00:00:01", "Hall"}};
    QTest::newRow("CRLF") << QByteArray("mac,server_name\r\n02:00:5E:00:00:01,Hall\r\n") << plain
                          << QList<int>{2};
    QTest::newRow("LF, no last line break")
        << QByteArray("mac,server_name\n02:00:5E:00:00:01,Hall") << plain << QList<int>{2};
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFmac,server_name\n02:00:5E:00:00:01,Hall\n") << plain
        << QList<int>{2};
    QTest::newRow("empty lines skipped")
        << QByteArray("mac,server_name\r\n\r\n02:00:5E:00:00:01,Hall\r\n\r\n") << plain
        << QList<int>{3};
    QTest::newRow("quoted comma, quotes and line break")
        << QByteArray("a,b\r\n\"Rack 1, \"\"A\"\"\",\"two\r\nlines\"\r\nx,\r\n")
        << Rows{{"a", "b"}, {"Rack 1, \"A\"", "two\r\nlines"}, {"x", ""}} << QList<int>{2, 4};
    QTest::newRow("empty cells") << QByteArray("a,b,c\n,,\n") << Rows{{"a", "b", "c"}, {"", "", ""}}
                                 << QList<int>{2};
    QTest::newRow("UTF-8 text") << QByteArray("name\nHall\xC3\xA9\n") << Rows{{"name"}, {"Hallé"}}
                                << QList<int>{2};
    // With only a header, both the data rows and their line list are empty.
    QTest::newRow("header only") << QByteArray("mac,server_name\r\n")
                                 << Rows{{"mac", "server_name"}} << QList<int>{};
}

void TestCsvTable::read()
{
    QFETCH(QByteArray, text);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, lines);
    const CsvReadResult result = ReadCsv(text.toStdString());
    QVERIFY2(result.table, result.error.c_str());
    QCOMPARE(RowsOf(*result.table), rows);
    QCOMPARE(QList<int>(result.table->rowLines.begin(), result.table->rowLines.end()), lines);
}

void TestCsvTable::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << 1 << "no header row";
    QTest::newRow("row shorter than the header")
        << QByteArray("a,b\n1,2\n3\n") << 3 << "1 cells where the header has 2";
    QTest::newRow("row longer than the header")
        << QByteArray("a,b\n1,2,3\n") << 2 << "3 cells where the header has 2";
    QTest::newRow("quote closed too early")
        << QByteArray("a\n\"x\"y\n") << 2 << "after the closing";
    QTest::newRow("quote inside a cell") << QByteArray("a\nx\"y\n") << 2 << "a quote inside";
    QTest::newRow("quote never closed") << QByteArray("a\n\"x\n") << 2 << "not closed";
    QTest::newRow("Latin-1 text") << QByteArray("a\nHall\xE9\n") << 0 << "not UTF-8";
    QTest::newRow("overlong UTF-8") << QByteArray("a\n\xC0\xAF\n") << 0 << "not UTF-8";
    QTest::newRow("UTF-8 surrogate") << QByteArray("a\n\xED\xA0\x80\n") << 0 << "not UTF-8";
    QTest::newRow("cut UTF-8") << QByteArray("a\n\xE2\x82") << 0 << "not UTF-8";
    // kCsvMaxBytes + 1 bytes of "a" is one byte past the limit that the error text gives as 4 MiB.
    QTest::newRow("too large") << QByteArray(static_cast<qsizetype>(kCsvMaxBytes) + 1, 'a') << 0
                               << "larger than 4 MiB";
}

void TestCsvTable::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, error);
    const CsvReadResult result = ReadCsv(std::string_view(text.constData(), text.size()));
    QVERIFY(!result.table);
    QCOMPARE(result.line, line);
    // Only part of the message has to be present, so the rest of the wording can change without
    // breaking these rows.
    QVERIFY2(QString::fromStdString(result.error).contains(error), result.error.c_str());
}

void TestCsvTable::rowsReadBack()
{
    // The cells hold a comma with quotes, leading and trailing spaces, an empty cell and a CRLF
    // inside a cell, and each must come through CsvRow and ReadCsv unchanged.
    const std::vector<std::vector<std::string>> rows = {
        {"mac", "server_name", "company_name"},
        {"02:00:5E:00:00:01", "Rack 1, \"A\"", " padded "},
        {"02:00:5E:00:00:02", "", "two\r\nlines"},
    };
    std::string text;
    for (const auto &row : rows)
        text += CsvRow(row);
    // A cell with only a space is written without quotes, and each written row ends with CRLF.
    QCOMPARE(CsvRow({"a", "b c"}), std::string("a,b c\r\n"));
    const CsvReadResult result = ReadCsv(text);
    QVERIFY2(result.table, result.error.c_str());
    QCOMPARE(result.table->header, rows[0]);
    QCOMPARE(result.table->rows, (std::vector<std::vector<std::string>>{rows[1], rows[2]}));
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "test_csv_table.moc"
