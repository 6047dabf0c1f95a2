#pragma once

// One run at a time in the whole program. A maintenance run of the main window and a log viewer's
// summary pass share the one progress window, the one output file and the one list of output
// lines, and both let the application handle pending messages while they work: a second run
// started then would run inside the first. Each run holds an ExclusiveRun for its whole length.
class ExclusiveRun
{
public:
    // Takes the program's one run unless another run holds it.
    ExclusiveRun();
    // Gives the run back if this object took it.
    ~ExclusiveRun();
    ExclusiveRun(const ExclusiveRun &) = delete;
    ExclusiveRun &operator=(const ExclusiveRun &) = delete;

    // True when this object holds the run; false when another run was active already, and then
    // nothing may start.
    bool Taken() const { return m_taken; }

    // True while any run is active.
    static bool Active();

private:
    bool m_taken;
};
