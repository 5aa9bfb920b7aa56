/*
 * Qt Test suite for the script editor's shared state: the global Script line list, its text and
 * nesting helpers, the edit commands that drive a fake panel and controls, and the loop checker.
 * Before each test, init builds a fresh ScriptViewsFixture and calls NewScript, then clears the
 * fixture log so that only the test's own panel calls are recorded. Panel behaviour is judged by
 * the ordered strings the fakes log. Checker results are compared with the functions in the
 * reference namespace, both on hand-picked broken scripts and on random ones.
 */
#include "ReferenceRules.h"
#include "fakes/Fakes.h"
#include "program/Checker.h"
#include "program/RunFlags.h"
#include "program/Script.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

// QTest runs each private slot with init before it and cleanup after it; a slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class ScriptTest : public QObject {
    Q_OBJECT

private slots:
    void timesTextPicksTheWordForm_data();
    void timesTextPicksTheWordForm();
    void commandTextsAreExact();
    void lineTextShowsCountOfTimesLines();
    void unknownCodesGetAPlaceholderText();
    void nestLevelFollowsBlocks();
    void surplusClosingLineNeverGoesBelowLevelOne();
    void nestLevelIsSafeOutsideTheScript();

    void newScriptFillsPanelThenRefreshes();
    void insertPlacesLineAfterSelection_data();
    void insertPlacesLineAfterSelection();
    void insertRunsPanelStepsInOrder();
    void repeatedInsertsKeepTheirOrder();
    void timesLineIsListedAsNTimesButRebuiltWithCount();
    void deleteRemovesLineAndSelectsThePrevious();
    void deleteIgnoresProtectedLines_data();
    void deleteIgnoresProtectedLines();
    void everyEditClearsRunFlags();
    void scriptReadyNeedsLinesAndAValidCheck();
    void editsWithoutAPanelStaySafe();

    void checkerJudgesLoops_data();
    void checkerJudgesLoops();
    void deletingHalfALoopFaultsTheOtherHalf();
    void checkerIsSafeOnBrokenScripts_data();
    void checkerIsSafeOnBrokenScripts();
    void onePassRulesMatchTheLiteralRules();

    void init();
    void cleanup();

private:
    // Owned by the test object and rebuilt for every test; it is null between tests.
    ScriptViewsFixture* views = nullptr;
};

void ScriptTest::init()
{
    views = new ScriptViewsFixture;
    NewScript();
    // NewScript already logged its own panel calls here, so the log is cleared to keep them out of
    // each test's comparisons.
    views->log.clear();
}

void ScriptTest::cleanup()
{
    delete views;
    views = nullptr;
}

void ScriptTest::timesTextPicksTheWordForm_data()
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
    // Each row is named by its count, so a failing case reports the number that broke.
    for (const auto& [n, text] : cases)
        QTest::addRow("%d", n) << n << text;
}

void ScriptTest::timesTextPicksTheWordForm()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(TimesText(n), text);
}

void ScriptTest::commandTextsAreExact()
{
    const QStringList expected{u"Стрибни"_qs,           u"Зроби крок"_qs,
                               u"Повернись ліворуч"_qs, u"Повернись праворуч"_qs,
                               u"повтори"_qs,           u"поки не край поля"_qs,
                               u"N разів"_qs,           u"Програма:"_qs,
                               u"початок"_qs,           u"кінець"_qs};
    // The expected list is indexed by command code, so its order must follow the codes from 0 up
    // to CommandCount.
    for (int code = 0; code < CommandCount; ++code)
        QCOMPARE(CommandNames(code), expected[code]);
    // The Ukrainian і, not a Latin i.
    QVERIFY(CommandNames(cmdTurnLeft).contains(QChar(0x0456)));
    // Both the turn text and the closing text must use the Cyrillic letter; the next check also
    // rules out the Latin letter in the closing text.
    QVERIFY(CommandNames(cmdEnd).contains(QChar(0x0456)));
    QVERIFY(!CommandNames(cmdEnd).contains(u'i'));
}

void ScriptTest::lineTextShowsCountOfTimesLines()
{
    // A repeat block closed by a times line with count 4; the index -1 and the index 6, one past
    // the last of six lines, must both give empty text.
    SetScript(
        {{cmdHeader, 0}, {cmdBegin, 0}, {cmdRepeat, 0}, {cmdJump, 9}, {cmdTimes, 4}, {cmdEnd, 0}});
    QCOMPARE(LineText(3), u"Стрибни"_qs);
    QCOMPARE(LineText(4), u"4 рази"_qs);
    QCOMPARE(LineText(-1), QString());
    QCOMPARE(LineText(6), QString());
}

void ScriptTest::unknownCodesGetAPlaceholderText()
{
    // Code 200 is no known command, and code 10 is asked for directly; both texts must still
    // contain the number.
    SetScript({{cmdHeader, 0}, {200, 0}, {cmdEnd, 0}});
    QVERIFY(LineText(1).contains(u"200"));
    QVERIFY(CommandNames(10).contains(u"10"));
}

void ScriptTest::nestLevelFollowsBlocks()
{
    SetNestingExample();
    // Expected level for each line of SetNestingExample: the heading and begin lines sit at 0, and
    // each open loop adds one for the lines inside it.
    const QList<int> levels{0, 0, 1, 1, 2, 2, 3, 2, 1, 1};
    for (int k = 0; k < levels.size(); ++k)
        QCOMPARE(NestLevel(k), levels[k]);
    QCOMPARE(NestLevel(-1), 0);
}

void ScriptTest::surplusClosingLineNeverGoesBelowLevelOne()
{
    // The until-edge line closes nothing here, yet neither it nor the lines after it may drop to
    // 0.
    SetScript({{cmdHeader, 0}, {cmdBegin, 0}, {cmdUntilEdge, 0}, {cmdJump, 0}, {cmdEnd, 0}});
    QCOMPARE(NestLevel(2), 1);
    QCOMPARE(NestLevel(3), 1);
    QCOMPARE(NestLevel(4), 1);
}

void ScriptTest::nestLevelIsSafeOutsideTheScript()
{
    Script.assign({});
    QCOMPARE(NestLevel(0), 0);
    QCOMPARE(NestLevel(5), 0);
    // A script of two begin lines with no heading or end line.
    SetScript({{cmdBegin, 0}, {cmdBegin, 0}});
    QCOMPARE(NestLevel(1), 1);
    QCOMPARE(NestLevel(100), 2); // past the end every existing line counts in full
}

void ScriptTest::newScriptFillsPanelThenRefreshes()
{
    SetScript({{cmdHeader, 0}, {cmdBegin, 0}, {cmdJump, 0}, {cmdEnd, 0}});
    NewScript();
    // NewScript leaves exactly the heading, begin and end lines; ScriptIsEmpty holds because there
    // are no lines between them.
    QCOMPARE(Script.size(), 3);
    QVERIFY(ScriptIsEmpty());
    QVERIFY(!ScriptReady);
    QCOMPARE(views->log, (QStringList{u"items Програма:|початок|кінець"_qs, u"layout"_qs,
                                      u"showline 0"_qs, u"update"_qs}));
    QCOMPARE(views->panel.selected, 0);
}

void ScriptTest::insertPlacesLineAfterSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expectedIndex");
    // Program: header, begin, jump, step, end.
    QTest::newRow("heading") << 0 << 2;
    QTest::newRow("begin") << 1 << 2;
    QTest::newRow("middle") << 2 << 3;
    QTest::newRow("last command") << 3 << 4;
    // With the heading or begin line selected, the new line goes straight after begin at index 2;
    // with the end line selected, it goes just before end, so end always stays last.
    QTest::newRow("end line") << 4 << 4;
}

void ScriptTest::insertPlacesLineAfterSelection()
{
    QFETCH(int, selected);
    QFETCH(int, expectedIndex);
    SetScript({{cmdHeader, 0}, {cmdBegin, 0}, {cmdJump, 0}, {cmdStep, 0}, {cmdEnd, 0}});
    // Five empty items match the five script lines, so each selection in the rows points at a real
    // panel item.
    views->panel.items = QStringList(5, QString());
    views->panel.selected = selected;

    InsertCommand(cmdTurnRight, 0);

    QCOMPARE(Script.size(), 6);
    QCOMPARE(Script[expectedIndex].Code, cmdTurnRight);
    QCOMPARE(Script[5].Code, cmdEnd);
    QCOMPARE(views->panel.selected, expectedIndex);
}

void ScriptTest::insertRunsPanelStepsInOrder()
{
    views->panel.selected = 1;
    InsertCommand(cmdTimes, 4);
    // The box is hidden while the item is inserted and shown again afterwards, then focus returns
    // and the panel scrolls to the new line. The times line is listed by its generic name,
    // although it keeps its count of 4.
    QCOMPARE(views->log,
             (QStringList{u"hide box"_qs, u"insert 2 N разів"_qs, u"layout"_qs, u"show box"_qs,
                          u"focus"_qs, u"showline 2"_qs, u"update"_qs}));
    QCOMPARE(Script[2].Count, 4);
}

void ScriptTest::repeatedInsertsKeepTheirOrder()
{
    views->panel.selected = 1;
    InsertCommand(cmdJump, 0);
    InsertCommand(cmdStep, 0);
    InsertCommand(cmdTurnLeft, 0);
    // Each insert selects the line it adds, so the next insert lands right after it and the three
    // lines keep the order they were inserted in.
    QCOMPARE(Script[2].Code, cmdJump);
    QCOMPARE(Script[3].Code, cmdStep);
    QCOMPARE(Script[4].Code, cmdTurnLeft);
    QCOMPARE(views->panel.selected, 4);
    QCOMPARE(views->panel.items,
             (QStringList{u"Програма:"_qs, u"початок"_qs, u"Стрибни"_qs, u"Зроби крок"_qs,
                          u"Повернись ліворуч"_qs, u"кінець"_qs}));
}

void ScriptTest::timesLineIsListedAsNTimesButRebuiltWithCount()
{
    views->panel.selected = 1;
    InsertCommand(cmdRepeat, 0);
    InsertCommand(cmdJump, 0);
    InsertCommand(cmdTimes, 4);
    // At insert time the panel item uses the generic name, while LineText already shows the count.
    // Only RebuildList rewrites the items, and log.mid(1) skips its long items entry.
    QCOMPARE(views->panel.items[4], u"N разів"_qs);
    QCOMPARE(LineText(4), u"4 рази"_qs);
    views->log.clear();
    RebuildList();
    QCOMPARE(views->panel.items[4], u"4 рази"_qs);
    QCOMPARE(views->log.mid(1), (QStringList{u"layout"_qs, u"showline 0"_qs, u"update"_qs}));
}

void ScriptTest::deleteRemovesLineAndSelectsThePrevious()
{
    views->panel.selected = 1;
    InsertCommand(cmdJump, 0);
    InsertCommand(cmdStep, 0);
    views->panel.selected = 2;
    views->log.clear();

    DeleteSelected();

    QCOMPARE(Script.size(), 4);
    QCOMPARE(Script[2].Code, cmdStep);
    QCOMPARE(views->log, (QStringList{u"hide box"_qs, u"delete 2"_qs, u"layout"_qs, u"show box"_qs,
                                      u"focus"_qs, u"showline 1"_qs, u"update"_qs}));
    QCOMPARE(views->panel.selected, 1);
}

void ScriptTest::deleteIgnoresProtectedLines_data()
{
    QTest::addColumn<int>("selected");
    // No selection, the heading, the begin line and the end line (index 3 after one insert) must
    // all be ignored: the script keeps four lines, nothing is logged and the run flags keep their
    // values.
    QTest::newRow("none") << -1;
    QTest::newRow("heading") << 0;
    QTest::newRow("begin") << 1;
    QTest::newRow("end") << 3;
}

void ScriptTest::deleteIgnoresProtectedLines()
{
    QFETCH(int, selected);
    views->panel.selected = 1;
    InsertCommand(cmdJump, 0);
    ScriptFinished = true;
    LogicError = true;
    views->panel.selected = selected;
    views->log.clear();

    DeleteSelected();

    QCOMPARE(Script.size(), 4);
    QVERIFY(views->log.isEmpty());
    QVERIFY(ScriptFinished);
    QVERIFY(LogicError);
}

void ScriptTest::everyEditClearsRunFlags()
{
    // Each of these four edits must clear both run flags.
    const QList<std::function<void()>> edits{
        [] { InsertCommand(cmdJump, 0); },
        [] { DeleteSelected(); },
        [] { NewScript(); },
        [] { RebuildList(); },
    };
    views->panel.selected = 1;
    InsertCommand(cmdStep, 0);
    for (const auto& edit : edits) {
        views->panel.selected = 2;
        ScriptFinished = true;
        LogicError = true;
        edit();
        QVERIFY(!ScriptFinished);
        QVERIFY(!LogicError);
        // A step is added again after each edit, so the next edit has a body line at index 2 to
        // act on.
        InsertCommand(cmdStep, 0);
    }
}

void ScriptTest::scriptReadyNeedsLinesAndAValidCheck()
{
    QVERIFY(!ScriptReady);
    views->panel.selected = 1;
    InsertCommand(cmdRepeat, 0);
    QVERIFY(!ScriptReady); // "повтори" without its closing line
    InsertCommand(cmdJump, 0);
    InsertCommand(cmdUntilEdge, 0);
    // Repeat, jump and until-edge form one closed loop, so the check passes and the script is
    // ready.
    QVERIFY(ScriptReady);
}

void ScriptTest::editsWithoutAPanelStaySafe()
{
    // With no panel there is no selection, so the insert and delete that follow must leave the
    // three lines of NewScript untouched.
    SetScriptViews(nullptr, nullptr);
    NewScript();
    InsertCommand(cmdJump, 0); // no selection without a panel: nothing happens
    DeleteSelected();
    QCOMPARE(Script.size(), 3);
    // A loaded program of two lines, selection on the heading.
    SetScriptViews(&views->panel, &views->controls);
    SetScript({{cmdHeader, 0}, {cmdEnd, 0}});
    views->panel.selected = 0;
    InsertCommand(cmdJump, 0);
    QCOMPARE(Script.size(), 3);
    QCOMPARE(Script[2].Code, cmdEnd);
}

void ScriptTest::checkerJudgesLoops_data()
{
    QTest::addColumn<QList<int>>("body"); // codes between "початок" and "кінець"; 6 = "4 рази"
    QTest::addColumn<QList<int>>("faulty"); // line indexes
    // Short aliases keep the rows readable. Faulty indexes count from the heading, so the first
    // body line is index 2.
    const int R = cmdRepeat, U = cmdUntilEdge, T = cmdTimes, J = cmdJump, S = cmdStep;
    QTest::newRow("empty program") << QList<int>{} << QList<int>{};
    QTest::newRow("actions only") << QList<int>{J, S, cmdTurnLeft, cmdTurnRight} << QList<int>{};
    QTest::newRow("repeat before end") << QList<int>{J, R} << QList<int>{3};
    QTest::newRow("empty body") << QList<int>{R, U} << QList<int>{};
    QTest::newRow("closing after begin") << QList<int>{U} << QList<int>{2};
    QTest::newRow("times in main block") << QList<int>{J, T} << QList<int>{3};
    QTest::newRow("second closing") << QList<int>{R, J, T, T} << QList<int>{5};
    // The inner repeat at 3 is closed by the times line at 5, which leaves the outer repeat at 2
    // unclosed.
    QTest::newRow("outer repeat unclosed") << QList<int>{R, R, J, T} << QList<int>{2};
    QTest::newRow("nested") << QList<int>{R, S, R, J, T, U} << QList<int>{};
    // The until-edge line at 2 closes nothing, so the times line at 4 has no open repeat either,
    // and the repeat at 5 is never closed.
    QTest::newRow("several faulty") << QList<int>{U, J, T, R} << QList<int>{2, 4, 5};
}

void ScriptTest::checkerJudgesLoops()
{
    QFETCH(QList<int>, body);
    QFETCH(QList<int>, faulty);
    std::vector<ScriptLine> lines{{cmdHeader, 0}, {cmdBegin, 0}};
    for (int code : body)
        lines.push_back({CommandCode(code), CommandCode(code == cmdTimes ? 4 : 0)});
    lines.push_back({cmdEnd, 0});
    Script.assign(lines);

    QList<int> found;
    for (int i = 0; i < Script.size(); ++i)
        if (LineIsFaulty(i))
            found << i;
    QCOMPARE(found, faulty);
    int first = -2;
    // The index starts at -2 so that the test can tell CheckScript really wrote it: -1 for a valid
    // script, otherwise the first faulty line.
    QCOMPARE(CheckScript(&first), faulty.isEmpty());
    QCOMPARE(first, faulty.isEmpty() ? -1 : faulty.first());
}

void ScriptTest::deletingHalfALoopFaultsTheOtherHalf()
{
    views->panel.selected = 1;
    InsertCommand(cmdRepeat, 0);
    InsertCommand(cmdJump, 0);
    // A count of 3 closes the loop, so the check passes before the delete.
    InsertCommand(cmdTimes, 3);
    QVERIFY(CheckScript());

    // Once the repeat at 2 is removed, the times line moves up from index 4 to 3 and has nothing
    // left to close.
    views->panel.selected = 2; // the "повтори"
    DeleteSelected();
    QVERIFY(LineIsFaulty(3));
    QVERIFY(!ScriptReady);

    NewScript();
    views->panel.selected = 1;
    InsertCommand(cmdRepeat, 0);
    InsertCommand(cmdJump, 0);
    InsertCommand(cmdTimes, 3);
    // After the inserts the times line at 4 is still selected; deleting it leaves the repeat at 2
    // without a closing line.
    DeleteSelected(); // the closing line
    QVERIFY(LineIsFaulty(2));
}

void ScriptTest::checkerIsSafeOnBrokenScripts_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("no lines") << QList<int>{};
    QTest::newRow("closing first") << QList<int>{cmdTimes, cmdRepeat};
    QTest::newRow("only repeat") << QList<int>{cmdRepeat};
    QTest::newRow("codes above 9") << QList<int>{cmdHeader, 200, cmdUntilEdge, 10, cmdEnd};
    QTest::newRow("no end") << QList<int>{cmdHeader, cmdBegin, cmdRepeat, cmdJump, cmdTimes};
    QTest::newRow("all closings") << QList<int>{cmdEnd, cmdEnd, cmdUntilEdge, cmdEnd};
}

void ScriptTest::checkerIsSafeOnBrokenScripts()
{
    QFETCH(QList<int>, codes);
    std::vector<ScriptLine> lines;
    for (int code : codes)
        lines.push_back({CommandCode(code), 1});
    Script.assign(lines);
    int first = -2;
    const bool ok = CheckScript(&first);
    QCOMPARE(first, reference::FirstFaultyLine());
    QCOMPARE(ok, first < 0);
    // The loop runs two indexes past each end of the script, so the helpers are also checked on
    // indexes outside it.
    for (int i = -2; i < Script.size() + 2; ++i) {
        QCOMPARE(LineIsFaulty(i), reference::LineIsFaulty(i));
        QCOMPARE(NestLevel(i), reference::NestLevel(i));
        QCOMPARE(HasClosingLine(i), reference::HasClosingLine(i));
    }
}

void ScriptTest::onePassRulesMatchTheLiteralRules()
{
    // Random programs, valid-looking and broken, with a bias towards loop
    // lines so that deep nesting and unbalanced blocks both occur.
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        const int n = rng.bounded(0, 40);
        // About two runs in three build a program with heading, begin and end lines in place and
        // body codes from the first seven codes. The other runs use any of twelve codes anywhere,
        // unknown codes included.
        const bool wellFramed = rng.bounded(3) != 0;
        std::vector<ScriptLine> lines;
        for (int i = 0; i < n; ++i) {
            CommandCode code = CommandCode(rng.bounded(12));
            if (wellFramed)
                code = i == 0       ? cmdHeader
                       : i == 1     ? cmdBegin
                       : i == n - 1 ? cmdEnd
                                    : CommandCode(rng.bounded(7));
            // Counts range from 0 to 255, the highest count a loaded program may hold.
            lines.push_back({code, CommandCode(rng.bounded(256))});
        }
        Script.assign(lines);
        int first = -2;
        CheckScript(&first);
        QCOMPARE(first, reference::FirstFaultyLine());
        // The indexes -1 and n, one step outside the program on each side, are checked as well.
        for (int i = -1; i <= n; ++i) {
            QCOMPARE(NestLevel(i), reference::NestLevel(i));
            QCOMPARE(LineIsFaulty(i), reference::LineIsFaulty(i));
            QCOMPARE(HasClosingLine(i), reference::HasClosingLine(i));
        }
    }
}

// Runs the suite under a non-GUI application object, since the panel and controls here are fakes.
QTEST_GUILESS_MAIN(ScriptTest)
#include "tst_script.moc"
