/*
 * Tests the line texts, the loop checker and the editor that changes a program, using the
 * EditorFixture from the fakes, which bundles a program, an editor, a fake list, fake controls and
 * a run state. Before each test the fixture is rebuilt with a fresh program. The editor tests call
 * insertCommand, deleteSelected, newProgram and rebuildList, then read back the program lines, the
 * fake list's items, selection and focus, the controls' update count and the run flags. The
 * checker tests compare lineIsFaulty, passesCheck, firstFaultyLine, nestLevel and hasClosingLine
 * with hand-written tables and with the reference rules, on both framed and broken programs, some
 * of them random.
 */
#include "ReferenceRules.h"
#include "fakes/Fakes.h"
#include "program/Program.h"
#include "program/ProgramEditor.h"
#include "program/ProgramTexts.h"
#include "program/RunState.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void timesTextPicksTheWordForm_data();
    void timesTextPicksTheWordForm();
    void commandTextsAreExact();
    void lineTextShowsCountOfTimesLines();
    void unknownCodesGetAPlaceholderText();
    void nestLevelFollowsBlocks();
    void surplusClosingLineNeverGoesBelowLevelOne();
    void nestLevelIsSafeOutsideTheProgram();

    void newProgramFillsTheListThenRefreshes();
    void insertPlacesLineAfterSelection_data();
    void insertPlacesLineAfterSelection();
    void insertLeavesTheListShownFocusedAndSelected();
    void repeatedInsertsKeepTheirOrder();
    void timesLineIsListedAsNTimesButRebuiltWithCount();
    void deleteRemovesLineAndSelectsThePrevious();
    void deleteIgnoresProtectedLines_data();
    void deleteIgnoresProtectedLines();
    void everyEditClearsTheRunOutcome();
    void readyNeedsLinesAndAPassedCheck();
    void editsWithoutAPanelStaySafe();

    void checkerJudgesLoops_data();
    void checkerJudgesLoops();
    void deletingHalfALoopFaultsTheOtherHalf();
    void checkerIsSafeOnBrokenPrograms_data();
    void checkerIsSafeOnBrokenPrograms();
    void onePassRulesMatchTheLiteralRules();

    void init();
    void cleanup();

private:
    // Owned by the test: created in init and deleted in cleanup, so no state carries from one test
    // function to the next.
    EditorFixture* f = nullptr;
};

// QTest runs this before every test function. The update count is zeroed after newProgram so that
// each test counts only the refreshes its own edits cause.
void ProgramTest::init()
{
    f = new EditorFixture;
    f->editor.newProgram();
    f->controls.updates = 0;
}

void ProgramTest::cleanup()
{
    delete f;
    f = nullptr;
}

// The rows follow the three word forms. A last digit of 1 gives "раз" and 2 to 4 give "рази",
// unless the last two digits are 11 to 19; anything else gives "разів". For example, 122 ends in
// 22, not a teen, so it takes "рази", while 112 ends in 12 and takes "разів".
void ProgramTest::timesTextPicksTheWordForm_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    // A loaded program may hold counts up to 255: the teens of every
    // hundred take "разів" as 11 to 19 do.
    const QList<QPair<int, QString>> cases{
        {0, u"0 разів"_qs},     {1, u"1 раз"_qs},       {2, u"2 рази"_qs},
        {3, u"3 рази"_qs},      {4, u"4 рази"_qs},      {5, u"5 разів"_qs},
        {11, u"11 разів"_qs},   {12, u"12 разів"_qs},   {14, u"14 разів"_qs},
        {19, u"19 разів"_qs},   {20, u"20 разів"_qs},   {21, u"21 раз"_qs},
        {22, u"22 рази"_qs},    {25, u"25 разів"_qs},   {100, u"100 разів"_qs},
        {101, u"101 раз"_qs},   {102, u"102 рази"_qs},  {111, u"111 разів"_qs},
        {112, u"112 разів"_qs}, {114, u"114 разів"_qs}, {115, u"115 разів"_qs},
        {121, u"121 раз"_qs},   {122, u"122 рази"_qs},  {211, u"211 разів"_qs},
        {212, u"212 разів"_qs}, {222, u"222 рази"_qs},  {255, u"255 разів"_qs},
    };
    // Each row is named after its count, so a failing row shows which number broke.
    for (const auto& [n, text] : cases)
        QTest::addRow("%d", n) << n << text;
}

void ProgramTest::timesTextPicksTheWordForm()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(timesText(n), text);
}

void ProgramTest::commandTextsAreExact()
{
    const QStringList expected{u"Стрибни"_qs,           u"Зроби крок"_qs,
                               u"Повернись ліворуч"_qs, u"Повернись праворуч"_qs,
                               u"повтори"_qs,           u"поки не край поля"_qs,
                               u"N разів"_qs,           u"Програма:"_qs,
                               u"початок"_qs,           u"кінець"_qs};
    // expected is indexed by code, so its order must match the codes from 0 up to CommandCount -
    // 1, and it must hold at least CommandCount entries.
    for (int code = 0; code < CommandCount; ++code)
        QCOMPARE(commandName(code), expected[code]);
    // The Ukrainian і, not a Latin i.
    QVERIFY(commandName(Command::TurnLeft).contains(QChar(0x0456)));
    QVERIFY(commandName(Command::End).contains(QChar(0x0456)));
    QVERIFY(!commandName(Command::End).contains(u'i'));
}

void ProgramTest::lineTextShowsCountOfTimesLines()
{
    // lineText adds the count only for the Times line. The Jump line carries a count of 9 but
    // shows just its name. Indexes -1 and 6 fall outside the six lines and give an empty string.
    SetProgram(f->program, {{Command::Header, 0},
                            {Command::Begin, 0},
                            {Command::Repeat, 0},
                            {Command::Jump, 9},
                            {Command::Times, 4},
                            {Command::End, 0}});
    QCOMPARE(lineText(f->program, 3), u"Стрибни"_qs);
    QCOMPARE(lineText(f->program, 4), u"4 рази"_qs);
    QCOMPARE(lineText(f->program, -1), QString());
    QCOMPARE(lineText(f->program, 6), QString());
}

void ProgramTest::unknownCodesGetAPlaceholderText()
{
    // Code 200 in a line and code 10 passed directly are outside the named commands. Both still
    // get text that contains the number instead of failing.
    SetProgram(f->program, {{Command::Header, 0}, {200, 0}, {Command::End, 0}});
    QVERIFY(lineText(f->program, 1).contains(u"200"));
    QVERIFY(commandName(10).contains(u"10"));
}

void ProgramTest::nestLevelFollowsBlocks()
{
    // The levels follow the lines of SetNestingExample. An index of -1 is treated as level 0.
    SetNestingExample(f->program);
    const QList<int> levels{0, 0, 1, 1, 2, 2, 3, 2, 1, 1};
    for (int k = 0; k < levels.size(); ++k)
        QCOMPARE(f->program.nestLevel(k), levels[k]);
    QCOMPARE(f->program.nestLevel(-1), 0);
}

void ProgramTest::surplusClosingLineNeverGoesBelowLevelOne()
{
    SetProgram(f->program, {{Command::Header, 0},
                            {Command::Begin, 0},
                            {Command::UntilEdge, 0},
                            {Command::Jump, 0},
                            {Command::End, 0}});
    QCOMPARE(f->program.nestLevel(2), 1);
    QCOMPARE(f->program.nestLevel(3), 1);
    QCOMPARE(f->program.nestLevel(4), 1);
}

void ProgramTest::nestLevelIsSafeOutsideTheProgram()
{
    // With no lines, every index reports level 0.
    f->program.assign({});
    QCOMPARE(f->program.nestLevel(0), 0);
    QCOMPARE(f->program.nestLevel(5), 0);
    SetProgram(f->program, {{Command::Begin, 0}, {Command::Begin, 0}});
    QCOMPARE(f->program.nestLevel(1), 1);
    QCOMPARE(f->program.nestLevel(100), 2); // past the end every existing line counts in full
}

void ProgramTest::newProgramFillsTheListThenRefreshes()
{
    // Whatever program was loaded is replaced by the three framing lines. They are listed and laid
    // out, the heading is selected, the run is not ready, and the controls are refreshed exactly
    // once.
    SetProgram(f->program,
               {{Command::Header, 0}, {Command::Begin, 0}, {Command::Jump, 0}, {Command::End, 0}});
    f->editor.newProgram();
    QCOMPARE(f->program.size(), 3);
    QVERIFY(f->program.isEmptyProgram());
    QVERIFY(!f->run.ready);
    QCOMPARE(f->list.items, (QStringList{u"Програма:"_qs, u"початок"_qs, u"кінець"_qs}));
    QVERIFY(f->list.laidOut);
    QCOMPARE(f->list.selected, 0);
    QCOMPARE(f->controls.updates, 1);
}

void ProgramTest::insertPlacesLineAfterSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expectedIndex");
    // Program: header, begin, jump, step, end.
    QTest::newRow("heading") << 0 << 2;
    QTest::newRow("begin") << 1 << 2;
    QTest::newRow("middle") << 2 << 3;
    QTest::newRow("last command") << 3 << 4;
    QTest::newRow("end line") << 4 << 4;
}

void ProgramTest::insertPlacesLineAfterSelection()
{
    QFETCH(int, selected);
    QFETCH(int, expectedIndex);
    SetProgram(f->program, {{Command::Header, 0},
                            {Command::Begin, 0},
                            {Command::Jump, 0},
                            {Command::Step, 0},
                            {Command::End, 0}});
    // The fake list is sized to the five program lines so that every selection in the table points
    // at a real row.
    f->list.items = QStringList(5, QString());
    f->list.selected = selected;

    f->editor.insertCommand(Command::TurnRight, 0);

    QCOMPARE(f->program.size(), 6);
    QCOMPARE(f->program[expectedIndex].code, Command::TurnRight);
    // Whatever was selected, the end line is pushed along and stays last.
    QCOMPARE(f->program[5].code, Command::End);
    QCOMPARE(f->list.selected, expectedIndex);
}

// Starts from the framing lines with the begin line selected, so the new line lands at index 2.
void ProgramTest::insertLeavesTheListShownFocusedAndSelected()
{
    f->list.selected = 1;
    f->list.focused = false;
    f->editor.insertCommand(Command::Times, 4);
    QCOMPARE(f->program[2].code, Command::Times);
    QCOMPARE(f->program[2].count, 4);
    QCOMPARE(f->list.items,
             (QStringList{u"Програма:"_qs, u"початок"_qs, u"N разів"_qs, u"кінець"_qs}));
    QCOMPARE(f->list.selected, 2);
    QVERIFY(f->list.laidOut);
    QVERIFY(f->list.boxVisible);
    QVERIFY(f->list.focused);
    // The controls are updated once, with the run state of the new program.
    QCOMPARE(f->controls.updates, 1);
    QVERIFY(!f->controls.seen.ready); // "N разів" without its "повтори"
}

// Each insert selects its new line, so the next insert goes right after it and the lines keep the
// order in which they were added.
void ProgramTest::repeatedInsertsKeepTheirOrder()
{
    f->list.selected = 1;
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::Step, 0);
    f->editor.insertCommand(Command::TurnLeft, 0);
    QCOMPARE(f->program[2].code, Command::Jump);
    QCOMPARE(f->program[3].code, Command::Step);
    QCOMPARE(f->program[4].code, Command::TurnLeft);
    QCOMPARE(f->list.selected, 4);
    QCOMPARE(f->list.items, (QStringList{u"Програма:"_qs, u"початок"_qs, u"Стрибни"_qs,
                                         u"Зроби крок"_qs, u"Повернись ліворуч"_qs, u"кінець"_qs}));
}

// A freshly inserted row shows the command name "N разів", while lineText and rebuildList use the
// count ("4 рази"). rebuildList also returns the selection to 0 and refreshes the controls once.
// The Repeat, Jump, Times loop passes the check, so the run is ready.
void ProgramTest::timesLineIsListedAsNTimesButRebuiltWithCount()
{
    f->list.selected = 1;
    f->editor.insertCommand(Command::Repeat, 0);
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::Times, 4);
    QCOMPARE(f->list.items[4], u"N разів"_qs);
    QCOMPARE(lineText(f->program, 4), u"4 рази"_qs);
    f->controls.updates = 0;
    f->editor.rebuildList();
    QCOMPARE(f->list.items[4], u"4 рази"_qs);
    QCOMPARE(f->list.items.size(), f->program.size());
    QVERIFY(f->list.laidOut);
    QCOMPARE(f->list.selected, 0);
    QCOMPARE(f->controls.updates, 1);
    QVERIFY(f->controls.seen.ready);
}

void ProgramTest::deleteRemovesLineAndSelectsThePrevious()
{
    f->list.selected = 1;
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::Step, 0);
    f->list.selected = 2;
    f->list.focused = false;
    f->controls.updates = 0;

    f->editor.deleteSelected();

    QCOMPARE(f->program.size(), 4);
    QCOMPARE(f->program[2].code, Command::Step);
    QCOMPARE(f->list.items,
             (QStringList{u"Програма:"_qs, u"початок"_qs, u"Зроби крок"_qs, u"кінець"_qs}));
    QCOMPARE(f->list.selected, 1);
    QVERIFY(f->list.laidOut);
    QVERIFY(f->list.boxVisible);
    QVERIFY(f->list.focused);
    QCOMPARE(f->controls.updates, 1);
    QVERIFY(f->controls.seen.ready);
}

// With the heading, begin, Jump and end lines, rows -1, 0, 1 and 3 cover no selection and the
// three protected lines; only the Jump at 2 could be deleted.
void ProgramTest::deleteIgnoresProtectedLines_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("none") << -1;
    QTest::newRow("heading") << 0;
    QTest::newRow("begin") << 1;
    QTest::newRow("end") << 3;
}

void ProgramTest::deleteIgnoresProtectedLines()
{
    QFETCH(int, selected);
    f->list.selected = 1;
    f->editor.insertCommand(Command::Jump, 0);
    // The run flags are set so the test can show that a refused delete leaves them alone, whereas
    // every real edit clears them.
    f->run.finished = true;
    f->run.logicError = true;
    f->list.selected = selected;
    const QStringList items = f->list.items;
    f->list.focused = false;
    f->controls.updates = 0;

    f->editor.deleteSelected();

    // Nothing changes for a refused delete: program, rows, selection, focus, update count and run
    // flags all stay as they were.
    QCOMPARE(f->program.size(), 4);
    QCOMPARE(f->list.items, items);
    QCOMPARE(f->list.selected, selected);
    QVERIFY(!f->list.focused);
    QCOMPARE(f->controls.updates, 0);
    QVERIFY(f->run.finished);
    QVERIFY(f->run.logicError);
}

void ProgramTest::everyEditClearsTheRunOutcome()
{
    // Each edit runs with selection 2 and both run flags set. After each one a Step is inserted,
    // so the next edit, especially the delete, still has a deletable line.
    const QList<std::function<void()>> edits{
        [this] { f->editor.insertCommand(Command::Jump, 0); },
        [this] { f->editor.deleteSelected(); },
        [this] { f->editor.newProgram(); },
        [this] { f->editor.rebuildList(); },
    };
    f->list.selected = 1;
    f->editor.insertCommand(Command::Step, 0);
    for (const auto& edit : edits) {
        f->list.selected = 2;
        f->run.finished = true;
        f->run.logicError = true;
        edit();
        QVERIFY(!f->run.finished);
        QVERIFY(!f->run.logicError);
        f->editor.insertCommand(Command::Step, 0);
    }
}

// Ready needs at least one command line and a passed check. A lone Repeat is not closed, and the
// run becomes ready only once UntilEdge closes it.
void ProgramTest::readyNeedsLinesAndAPassedCheck()
{
    QVERIFY(!f->run.ready);
    f->list.selected = 1;
    f->editor.insertCommand(Command::Repeat, 0);
    QVERIFY(!f->run.ready); // "повтори" without its closing line
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::UntilEdge, 0);
    QVERIFY(f->run.ready);
}

// With no list there is no selection, so insert and delete do nothing. The program keeps the three
// lines that newProgram made.
void ProgramTest::editsWithoutAPanelStaySafe()
{
    f->editor.setViews(nullptr, nullptr);
    f->editor.newProgram();
    f->editor.insertCommand(Command::Jump, 0); // no selection without a panel: nothing happens
    f->editor.deleteSelected();
    QCOMPARE(f->program.size(), 3);
    // A loaded program of two lines, selection on the heading.
    f->editor.setViews(&f->list, &f->controls);
    SetProgram(f->program, {{Command::Header, 0}, {Command::End, 0}});
    f->list.selected = 0;
    f->editor.insertCommand(Command::Jump, 0);
    QCOMPARE(f->program.size(), 3);
    QCOMPARE(f->program[2].code, Command::End);
}

// Body entries become lines from index 2 onwards. For example, "outer repeat unclosed" gives R at
// 2, R at 3, J at 4 and T at 5. T closes the inner R at 3, so only the outer R at 2 is faulty. In
// "several faulty", the U at 2 and T at 4 close nothing and the R at 5 is never closed.
void ProgramTest::checkerJudgesLoops_data()
{
    QTest::addColumn<QList<int>>("body"); // codes between "початок" and "кінець"; 6 = "4 рази"
    QTest::addColumn<QList<int>>("faulty"); // line indexes
    const int R = Command::Repeat, U = Command::UntilEdge, T = Command::Times, J = Command::Jump,
              S = Command::Step;
    QTest::newRow("empty program") << QList<int>{} << QList<int>{};
    QTest::newRow("actions only") << QList<int>{J, S, Command::TurnLeft, Command::TurnRight}
                                  << QList<int>{};
    QTest::newRow("repeat before end") << QList<int>{J, R} << QList<int>{3};
    QTest::newRow("empty body") << QList<int>{R, U} << QList<int>{};
    QTest::newRow("closing after begin") << QList<int>{U} << QList<int>{2};
    QTest::newRow("times in main block") << QList<int>{J, T} << QList<int>{3};
    QTest::newRow("second closing") << QList<int>{R, J, T, T} << QList<int>{5};
    QTest::newRow("outer repeat unclosed") << QList<int>{R, R, J, T} << QList<int>{2};
    QTest::newRow("nested") << QList<int>{R, S, R, J, T, U} << QList<int>{};
    QTest::newRow("several faulty") << QList<int>{U, J, T, R} << QList<int>{2, 4, 5};
}

void ProgramTest::checkerJudgesLoops()
{
    QFETCH(QList<int>, body);
    QFETCH(QList<int>, faulty);
    std::vector<ProgramLine> lines{{Command::Header, 0}, {Command::Begin, 0}};
    for (int code : body)
        lines.push_back({CommandCode(code), CommandCode(code == Command::Times ? 4 : 0)});
    lines.push_back({Command::End, 0});
    f->program.assign(lines);

    QList<int> found;
    for (int i = 0; i < f->program.size(); ++i)
        if (f->program.lineIsFaulty(i))
            found << i;
    QCOMPARE(found, faulty);
    // passesCheck must be true exactly when no line is faulty, and firstFaultyLine must return the
    // lowest faulty index, or -1 when there is none.
    QCOMPARE(f->program.passesCheck(), faulty.isEmpty());
    QCOMPARE(f->program.firstFaultyLine(), faulty.isEmpty() ? -1 : faulty.first());
}

void ProgramTest::deletingHalfALoopFaultsTheOtherHalf()
{
    f->list.selected = 1;
    f->editor.insertCommand(Command::Repeat, 0);
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::Times, 3);
    QVERIFY(f->program.passesCheck());

    f->list.selected = 2; // the "повтори"
    f->editor.deleteSelected();
    QVERIFY(f->program.lineIsFaulty(3));
    QVERIFY(!f->run.ready);

    f->editor.newProgram();
    f->list.selected = 1;
    f->editor.insertCommand(Command::Repeat, 0);
    f->editor.insertCommand(Command::Jump, 0);
    f->editor.insertCommand(Command::Times, 3);
    f->editor.deleteSelected(); // the closing line
    QVERIFY(f->program.lineIsFaulty(2));
}

// These programs lack the header, begin and end frame, or contain codes with no name. Every line
// gets a count of 1.
void ProgramTest::checkerIsSafeOnBrokenPrograms_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("no lines") << QList<int>{};
    QTest::newRow("closing first") << QList<int>{Command::Times, Command::Repeat};
    QTest::newRow("only repeat") << QList<int>{Command::Repeat};
    QTest::newRow("codes above 9")
        << QList<int>{Command::Header, 200, Command::UntilEdge, 10, Command::End};
    QTest::newRow("no end") << QList<int>{Command::Header, Command::Begin, Command::Repeat,
                                          Command::Jump, Command::Times};
    QTest::newRow("all closings") << QList<int>{Command::End, Command::End, Command::UntilEdge,
                                                Command::End};
}

void ProgramTest::checkerIsSafeOnBrokenPrograms()
{
    QFETCH(QList<int>, codes);
    std::vector<ProgramLine> lines;
    for (int code : codes)
        lines.push_back({CommandCode(code), 1});
    f->program.assign(lines);
    const int first = f->program.firstFaultyLine();
    const bool ok = f->program.passesCheck();
    QCOMPARE(first, reference::firstFaultyLine(f->program));
    QCOMPARE(ok, first < 0);
    // The loop runs from -2 to size + 1, so each query is also tried on two indexes beyond each
    // end and must agree with the reference rules there as well.
    for (int i = -2; i < f->program.size() + 2; ++i) {
        QCOMPARE(f->program.lineIsFaulty(i), reference::lineIsFaulty(f->program, i));
        QCOMPARE(f->program.nestLevel(i), reference::nestLevel(f->program, i));
        QCOMPARE(f->program.hasClosingLine(i), reference::hasClosingLine(f->program, i));
    }
}

void ProgramTest::onePassRulesMatchTheLiteralRules()
{
    // Random programs, valid-looking and broken, with a bias towards loop
    // lines so that deep nesting and unbalanced blocks both occur.
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        const int n = rng.bounded(0, 40);
        // bounded(3) gives 0, 1 or 2, so about two rounds in three build a framed program with
        // loop-heavy bodies from codes 0 to 6. The other rounds use codes 0 to 11 on any line,
        // including the framing codes and codes with no name.
        const bool wellFramed = rng.bounded(3) != 0;
        std::vector<ProgramLine> lines;
        for (int i = 0; i < n; ++i) {
            CommandCode code = CommandCode(rng.bounded(12));
            if (wellFramed)
                code = i == 0       ? Command::Header
                       : i == 1     ? Command::Begin
                       : i == n - 1 ? Command::End
                                    : CommandCode(rng.bounded(7));
            // Counts span 0 to 255, the full range the texts are tested for.
            lines.push_back({code, CommandCode(rng.bounded(256))});
        }
        f->program.assign(lines);
        const int first = f->program.firstFaultyLine();
        QCOMPARE(first, reference::firstFaultyLine(f->program));
        // From -1 to n inclusive, one index on each side lies outside the program.
        for (int i = -1; i <= n; ++i) {
            QCOMPARE(f->program.nestLevel(i), reference::nestLevel(f->program, i));
            QCOMPARE(f->program.lineIsFaulty(i), reference::lineIsFaulty(f->program, i));
            QCOMPARE(f->program.hasClosingLine(i), reference::hasClosingLine(f->program, i));
        }
    }
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
