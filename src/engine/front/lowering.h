#pragma once
// Dialect sugar lowered into the common tree: compound assignments, counting
// loops, routine names used as values, and the declarations a unit collects.

#include "engine/syntax/node.h"

#include <set>
#include <string>

namespace qv::engine {

NodePtr nameNode(std::string name, SourcePos pos);
NodePtr typeRefNode(std::string name, SourcePos pos);
NodePtr intNode(std::int64_t value, SourcePos pos);
NodePtr binaryNode(std::string op, NodePtr left, NodePtr right);
NodePtr assignNode(NodePtr target, NodePtr value);
// target op= value, as target := target op value.
NodePtr compoundAssign(NodePtr target, std::string op, NodePtr value);
NodePtr notNode(NodePtr operand);
// A block of one statement is that statement: one step less for every run of a loop body.
NodePtr unwrapSingle(NodePtr block);
NodePtr callNode(NodePtr callee);
// "new T" in every dialect: T.Create
NodePtr createNode(std::string className, SourcePos pos);

// The parts of "for (init; cond; step) body", each possibly null. A loop that
// counts one variable by one against a bound that cannot change inside
// becomes a For (with the counter left one past the bound, as the loop's own
// test leaves it); any other becomes a While whose continue still runs step.
NodePtr lowerLoop(NodePtr init, NodePtr cond, NodePtr step, NodePtr body, SourcePos pos);

// A counted loop whose bound is evaluated once ("For i = a To b Step s").
NodePtr lowerCountedLoop(NodePtr var, NodePtr from, NodePtr to, NodePtr step, NodePtr body, SourcePos pos);

// A statement of the kind (Break or Continue) that leaves the enclosing
// statement rather than a loop nested inside it.
bool leavesBy(const Node& n, NodeKind kind);

// "try body catch (var As type) handler finally last": handler and last may be
// null; var empty catches without naming the exception.
NodePtr catchNode(const std::string& var, const std::string& type, NodePtr body, SourcePos pos);
NodePtr tryNode(NodePtr body, NodePtr handler, NodePtr last, SourcePos pos);

// True when a return in the body gives a value (the routine is a function).
bool returnsValue(const Node& body);

// In a function's body, "return v" at the end of a path sets Result and falls
// off the end, and the statements after "if (c) {... return v;}" become its
// else branch: the tree a PascalScript function would have, without jumps.
void returnsToResult(Node& body);

// A JScript variable whose every assignment creates an object of one class
// ("sl = new TStringList") takes that class as its type, so its members bind
// when the program is built, as they do for a typed PascalScript variable.
void inferObjectTypes(Node& unit);

// Names of routines the unit declares, used as values rather than called,
// become references (as "@Name" in PascalScript): "button.OnClick = Clicked".
void routineNamesToReferences(Node& unit);

// The variables of one scope (the unit or a routine), declared once each
// however often the dialect repeats the declaration.
class DeclaredNames {
public:
    explicit DeclaredNames(Node& owner)
        : m_owner(&owner)
    { }
    // Adds a VarDecl of the type unless the name is declared already;
    // "Result" in a function is the function's own result.
    void variable(const std::string& name, NodePtr type, SourcePos pos);
    // A name declared otherwise (a parameter), never as a variable here.
    void reserve(const std::string& name);
    Node& owner() const { return *m_owner; }

private:
    Node* m_owner;
    std::set<std::string> m_declared;
};

} // namespace qv::engine
