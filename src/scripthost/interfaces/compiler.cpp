/*
 * Runs a compile step on a low-priority QThread with a 4 MiB stack, turns any exception into error
 * text, and queues the hand-back to the context object's thread. The flags live in a shared block
 * captured by the hand-back, so they remain valid after the thread object is gone.
 */
#include "scripthost/interfaces/compiler.h"

#include "core/log.h"

#include <QMetaObject>

#include <exception>

namespace qv {

TCompiler::TCompiler(Step step, QObject* context, Done done)
    : m_step(std::move(step))
    , m_context(context)
    , m_done(std::move(done))
{
    setStackSize(4u * 1024u * 1024u);
}

TCompiler::~TCompiler()
{
    // The destructor waits, so run() cannot outlive the step and callbacks it uses.
    wait();
}

void TCompiler::start()
{
    QThread::start(QThread::LowestPriority);
}

void TCompiler::run()
{
    CompileResult result;
    std::string error;
    try {
        result = m_step();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error on the compiler thread";
    }
    QMetaObject::invokeMethod(
        m_context,
        [shared = m_shared, done = m_done, result = std::move(result), error] {
            // Compiling is cleared before the discard check, so compiling() turns false even for a
            // discarded result.
            shared->Compiling.store(false);
            if (shared->discarded.load())
                return;
            try {
                // A failed step still reaches done, with a default result and the error text.
                done(result, error); // runs in the event loop: nothing may escape
            } catch (const std::exception& e) {
                writeLog(std::string("Compiler hand-back failed: ") + e.what());
            } catch (...) {
                writeLog("Compiler hand-back failed with an unknown error");
            }
        },
        Qt::QueuedConnection);
}

} // namespace qv
