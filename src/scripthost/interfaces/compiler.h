// The compiler thread: runs one compile step off the main thread (a large stack
// for the recursive parser, lowest priority) and hands the result back to the
// main thread. An error on the thread is a failed compile, never a lost one.
#pragma once

#include "scripthost/interfaces/compile_job.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class TCompiler : public QThread {
public:
    // The step owns its job: it reads nothing the main thread may change.
    using Step = std::function<CompileResult()>;
    // done runs on context's thread with the result and, when the step threw,
    // the error's text; it does not run once context is gone or after discard().
    using Done = std::function<void(const CompileResult& result, const std::string& error)>;

    TCompiler(Step step, QObject* context, Done done);
    ~TCompiler() override;

    void start();
    // True from creation until the result has been handed back.
    bool compiling() const { return m_shared->Compiling.load(); }
    // The result is no longer wanted (the interface starts anew).
    void discard() { m_shared->discarded.store(true); }

protected:
    void run() override;

private:
    Step m_step;
    QObject* m_context;
    Done m_done;
    // Shared with the hand-back, which may run after this thread object is gone.
    struct Shared {
        std::atomic<bool> Compiling{true};
        std::atomic<bool> discarded{false};
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace qv
