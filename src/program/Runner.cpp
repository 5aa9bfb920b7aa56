#include "program/Runner.h"

#include "program/Program.h"
#include "program/RunState.h"

#include <vector>

namespace {

// Pairs of (opening line, pass counter), one pair per open loop. A program
// that passed the check always finds its pair; any other program finds
// nothing to steer by and simply goes on, instead of reading outside.
class LoopStack {
public:
    bool hasLoop() const { return m_entries.size() >= 2; }
    void push(int opening, int pass)
    {
        m_entries.push_back(opening);
        m_entries.push_back(pass);
    }
    int pass() const { return m_entries.back(); }
    int opening() const { return m_entries[m_entries.size() - 2]; }
    void pop() { m_entries.resize(m_entries.size() - 2); }

private:
    std::vector<int> m_entries;
};

} // namespace

void runProgram(const Program& program, const RunState& run, RunHost& host)
{
    LoopStack loops;
    for (int b = 1; b <= program.size() - 1; ++b) {
        const ProgramLine line = program[b];
        host.showLine(b);
        host.performCommand(line.code);

        switch (line.code) {
        case Command::Repeat:
            loops.push(b, 1);
            break;
        case Command::UntilEdge:
            if (!loops.hasLoop())
                break;
            if (host.canMove()) {
                const int o = loops.opening();
                loops.pop();
                loops.push(o, 1);
                b = o;
            } else {
                loops.pop();
            }
            break;
        case Command::Times:
            if (!loops.hasLoop())
                break;
            if (line.count > loops.pass()) {
                const int o = loops.opening();
                const int d = loops.pass();
                loops.pop();
                loops.push(o, d + 1);
                b = o;
            } else {
                loops.pop();
            }
            break;
        default:
            break;
        }

        if (!run.running)
            return;
    }
}
