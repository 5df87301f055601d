#pragma once
// The dialect-neutral syntax tree.
//
// Every front-end produces this tree and the compiled form is this tree
// written as XML, so the node set is closed and uniform: a kind, a position,
// one text, one integer, one real and the children. The shape of each kind
// (which children, in which order) is listed below; the resolver checks it,
// because a tree loaded from a compiled form is outside input.
//
//   Unit      text=unit name; kids: Uses | ConstDecl | VarDecl | TypeDecl | Routine, then at most one Block (main)
//   Uses      text=used unit's file name
//   ConstDecl text=name; kids: [value] or [value, type]; a typed constant's value may be a
//             SetLit of values (an array constant) or of Range[Str field name, value] (a record)
//   VarDecl   text=name; kids: [TypeRef] or [TypeRef, initial value]
//   TypeRef   text=type name
//   ArrayType kids: [element type], [element type, low, high] (static bounds) or
//             [element type, TypeRef] (indexed by an ordinal type: array[TColor] of ...)
//   TypeDecl  text=name; kids: [type]   (type = TypeRef | ArrayType | RecordType | SetType | EnumType)
//   RecordType kids: Field*;  Field text=name; kids: [type]
//   SetType   kids: [element type]
//   EnumType  kids: Name* (the values, from 0)   (only as the type of a TypeDecl)
//   Routine   text=name, ival=1 for a function; kids: Param*, [result type], ConstDecl | VarDecl | TypeDecl | Routine, Block body
//   Param     text=name, ival=ParamMode; kids: [TypeRef] or [TypeRef, default] or []
//   Block     kids: statements
//   Assign    kids: [target, value]
//   ExprStmt  kids: [expression]   (a call or a bare routine name)
//   If        kids: [cond, then] or [cond, then, else]
//   Case      kids: [selector, CaseArm*, CaseElse?]
//   CaseArm   kids: [label | Range ..., statement]
//   CaseElse  kids: statements
//   For       text=loop variable, ival=1 for downto; kids: [from, to, body]
//   While     kids: [cond, body]
//   Repeat    kids: [cond, Block body]
//   TryExcept kids: [Block body, Block handler]; the handler may hold ExceptOn clauses
//   ExceptOn  text=variable name or ""; kids: [TypeRef, statement]   ("on E: Exception do ...")
//   TryFinally kids: [Block body, Block finally]
//   Raise     kids: [] or [expression]
//   With      kids: [object..., body]
//   Break, Continue, Nop; Exit kids: [] or [value]
//   Int ival; Float fval; Str text; Bool ival; Nil
//   Name      text=name
//   Member    text=member name; kids: [object]
//   Index     kids: [object, index...]
//   Call      kids: [callee, argument...]
//   Unary     text=operator; kids: [operand]
//   Binary    text=operator ("+", "div", "is", "as", ...); kids: [left, right]
//   SetLit    kids: element | Range ...
//   Range     kids: [low, high]
//   AddrOf    text=routine name

#include "engine/syntax/bump_resource.h"
#include "engine/value/script_error.h"

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {

// clang-format off
#define QV_NODE_KINDS(X) \
    X(Unit) X(Uses) X(ConstDecl) X(VarDecl) X(TypeRef) X(ArrayType) X(Routine) X(Param) X(Block) X(Assign) \
    X(ExprStmt) X(If) X(Case) X(CaseArm) X(CaseElse) X(For) X(While) X(Repeat) X(TryExcept) X(TryFinally) \
    X(Raise) X(With) X(Break) X(Continue) X(Nop) X(Exit) X(Int) X(Float) X(Str) X(Bool) X(Nil) X(Name) \
    X(Member) X(Index) X(Call) X(Unary) X(Binary) X(SetLit) X(Range) X(AddrOf) X(ExceptOn) X(TypeDecl) \
    X(RecordType) X(Field) X(SetType) X(EnumType)
// clang-format on

enum class NodeKind : std::uint8_t {
#define QV_ENUM(k) k,
    QV_NODE_KINDS(QV_ENUM)
#undef QV_ENUM
};

// The kinds that describe a type.
inline bool isTypeNode(NodeKind k)
{
    return k == NodeKind::TypeRef || k == NodeKind::ArrayType || k == NodeKind::RecordType || k == NodeKind::SetType;
}

enum class ParamMode : std::uint8_t {
    Value = 0,
    Const = 1,
    Var = 2,
    Out = 3
};

struct Node;
class NodeArena;
class LoadedUnit;

// Frees a node. One made in a loader's arena is only destroyed in place: its
// memory goes with the arena, which the tree's root owns.
struct NodeDelete {
    void operator()(Node* n) const noexcept;
};
using NodePtr = std::unique_ptr<Node, NodeDelete>;

struct Node {
    NodeKind kind;
    bool inArena = false;
    SourcePos pos;
    std::string text;
    std::int64_t ival = 0;
    double fval = 0;
    std::unique_ptr<LoadedUnit> loaded; // a loaded tree's root: where its nodes live (freed after the kids)
    std::pmr::vector<NodePtr> kids;     // a loader's node keeps them in its arena too

    Node(NodeKind k, SourcePos p, std::pmr::memory_resource* memory = plainHeap())
        : kind(k)
        , pos(p)
        , kids(memory)
    { }
    ~Node();
    Node* add(NodePtr n)
    {
        kids.push_back(std::move(n));
        return kids.back().get();
    }
    NodePtr clone() const;
};

// A node on the heap, freed on its own.
NodePtr makeNode(NodeKind k, SourcePos p);

// Nodes and their child lists made one after another in large blocks: a
// loader makes tens of thousands of nodes, and a block for many saves an
// allocation per node and per list.
class NodeArena {
public:
    NodePtr make(NodeKind k, SourcePos p);
    // Makes the next nodes in the blocks already taken, from the first; every
    // node made before must be destroyed.
    void reuse() { m_memory.reuse(); }

private:
    BumpResource m_memory;
};

// A unit read from a compiled form, kept by its root: the blocks its nodes
// live in and the bodies the loader leaves until they are built. A deferred
// body stands in the tree as a Block with ival > 0 (which no other Block has)
// and is read when asked for, into memory the body before it used, so a
// loaded program never holds all its statements' syntax at once.
class LoadedUnit {
public:
    virtual ~LoadedUnit() = default;
    // The block a deferred body stands for; valid until the next call.
    // Throws ScriptError when the compiled form is damaged.
    virtual const Node& deferredBody(const Node& placeholder) = 0;
};

inline bool isDeferredBody(const Node& n)
{
    return n.kind == NodeKind::Block && n.ival > 0;
}

const char* nodeKindName(NodeKind k);

// A parsed source or loaded compiled form, as the program keeps it.
struct SyntaxUnit {
    std::string name; // "" for the main unit
    NodePtr root;     // a Unit node
};

} // namespace qv::engine
