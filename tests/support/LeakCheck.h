// The leak check of a program that runs a Java VM in its process, under
// LeakSanitizer.
//
// LeakSanitizer checks at exit: a tracer stops every thread and scans their
// stacks and registers. At exit the JVM's own threads still run while the
// process tears itself down (the static destructors of every library, libjvm
// among them), and there the tracer has crashed now and then. A program with
// a JVM checks instead once its Java work is done and the library is shut
// down, while the process is still whole: CheckLeaksNow runs the check at
// once, ends the program with LeakSanitizer's report and its failure exit
// code when anything leaked, and leaves nothing for the check at exit.
// Built without LeakSanitizer, it does nothing.
#pragma once

namespace mvrtest {

void CheckLeaksNow();

}  // namespace mvrtest
