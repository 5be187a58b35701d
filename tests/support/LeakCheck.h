// The leak check of a program that runs a Java VM in its process, under
// LeakSanitizer.
//
// LeakSanitizer checks at exit: it stops every thread with a tracer and scans
// their stacks and registers. At exit the JVM's own threads still run beside
// the process's teardown (the libraries' static destructors, libjvm's among
// them), and the tracer racing them crashes now and then. A program with a
// JVM therefore checks once its Java work is done and the library is shut
// down, while the process is whole: CheckLeaksNow runs the check at once,
// ends the program with LeakSanitizer's report and its failure exit code
// when anything leaked, and leaves nothing for the check at exit. Built
// without LeakSanitizer, it does nothing.
#pragma once

namespace mvrtest {

void CheckLeaksNow();

}  // namespace mvrtest
