// Types: the basic ones, registered ones and those a script declares in its
// type sections (aliases, enumerations, records, arrays and sets).

#include "engine/resolve/resolver_p.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

namespace qv::engine {

namespace {

// A zero of a static type is built in full when a variable is declared; this bounds it.
constexpr std::int64_t kMaxCells = 1000000;

} // namespace

// Turns type nodes of the syntax tree into shared TypeInfo records and files declared type names
// in the unit table or in a routine's table. resolveType dispatches on the node kind: array,
// record and set nodes get a new record on each call, while a name is tried as a basic type, then
// in the routine scopes and the unit table, then among registered items, with class types cached
// by lowercased name so each class has one record. Static arrays and records carry a cell count
// capped at kMaxCells, because a declared variable's zero is built in full. Enumerations become
// Int types whose values are declared as constants, record fields are reached as Index operations
// by position, and typecasts and typed constants convert values into a type's kind or shape.
TypePtr Resolver::classType(const TfsClassVariable& cls)
{
    std::string key = toLower(cls.name());
    auto it = m_classTypes.find(key);
    if (it != m_classTypes.end())
        return it->second;
    auto t = std::make_shared<TypeInfo>();
    t->kind = TypeKind::Class;
    t->name = cls.name();
    t->cls = &cls;
    m_classTypes.emplace(key, t);
    return t;
}

// One type record per basic type name, shared by every use.
TypePtr Resolver::basicNamed(TypeKind kind, const std::string& name)
{
    // The cache is keyed by the name as passed, which from resolveType is the source spelling, so
    // each spelling gets its own record, shared by every use.
    auto it = m_basicTypes.find(name);
    if (it != m_basicTypes.end())
        return it->second;
    return m_basicTypes.emplace(name, basicType(kind, name)).first->second;
}

TypePtr Resolver::findType(const std::string& key) const
{
    // The walk goes from the innermost routine scope outwards, so a routine's own type hides one
    // of the same name in an enclosing routine or in the unit.
    for (const RoutineScope* s = m_scope; s; s = s->enclosing) {
        auto it = s->types.find(key);
        if (it != s->types.end())
            return it->second;
    }
    auto it = m_types.find(key);
    return it != m_types.end() ? it->second : nullptr;
}

// lenient: a host declaration may name a type registered later; it then reads as Variant.
TypePtr Resolver::resolveType(const Node* typeNode, bool lenient)
{
    if (!typeNode)
        return m_variant;
    switch (typeNode->kind) {
    case NodeKind::ArrayType:
        return arrayType(*typeNode, lenient);
    case NodeKind::RecordType:
        return recordType(*typeNode);
    // A set is an Array-kind record marked isSet, made fresh on each call, with no bounds or cell
    // count of its own.
    case NodeKind::SetType: {
        checkShape(*typeNode, 1, 1);
        auto t = std::make_shared<TypeInfo>();
        t->kind = TypeKind::Array;
        t->name = "set";
        t->isSet = true;
        t->element = resolveType(typeNode->kids[0].get(), lenient);
        return t;
    }
    case NodeKind::TypeRef:
        break;
    default:
        fail("Damaged syntax tree: bad type", *typeNode);
    }
    // Basic names are tried first, so a script type declared under a basic name such as Integer is
    // never reached through this lookup.
    std::string key = toLower(typeNode->text);
    TypeKind basic;
    if (basicTypeKind(key, basic))
        return basicNamed(basic, typeNode->text);
    if (TypePtr own = findType(key))
        return own;
    // Registered items come after script types; a registered item that is neither a type with a
    // record nor a class is passed over here.
    if (const auto* item = m_lookup.find(key)) {
        if (item->kind == ItemKind::Type && item->type)
            return item->type;
        if (item->kind == ItemKind::Class)
            return classType(*item->cls);
    }
    if (lenient)
        return m_variant;
    fail("Unknown type '" + typeNode->text + "'", *typeNode);
}

TypePtr Resolver::arrayType(const Node& n, bool lenient)
{
    if (n.kids.empty())
        fail("Damaged syntax tree: array type without element", n);
    auto t = std::make_shared<TypeInfo>();
    t->kind = TypeKind::Array;
    t->name = "array";
    t->element = resolveType(n.kids[0].get(), lenient);
    std::int64_t lo = 0, hi = 0;
    // When staticBounds returns false the array is dynamic and low, staticCount and cells are left
    // as the record was made.
    if (staticBounds(n, lo, hi, t->charIndex)) {
        // The span check bounds the count before it is used: lo 0 with hi 999999 gives 1000000
        // elements and passes, while hi 1000000 fails, as does hi below lo.
        if (hi < lo || hi - lo >= kMaxCells)
            fail("Array bounds must span 1 to 1000000 elements", n);
        t->low = lo;
        t->staticCount = hi - lo + 1;
        // Cells multiply: array[1..10] of a record of 3 cells takes 30, and that product is
        // checked against the same cap.
        t->cells = t->staticCount * t->element->cells;
        if (t->cells > kMaxCells)
            fail("Type too large: more than 1000000 values", n);
    }
    return t;
}

// The bounds of a static array: [lo..hi] (numbers, characters or enumeration
// values) or an ordinal type ([TColor], [Boolean]). False for a dynamic array.
bool Resolver::staticBounds(const Node& n, std::int64_t& low, std::int64_t& high, bool& chars)
{
    // Two kids mean an element and an index type, as in [TColor]; three mean an element and two
    // bound expressions.
    if (n.kids.size() == 2) {
        TypePtr index = resolveType(n.kids[1].get(), false);
        chars = index->kind == TypeKind::Char;
        // An enumeration of three values indexes 0..2.
        if (index->isEnum) {
            low = 0;
            high = index->enumCount - 1;
            return true;
        }
        // The index type must have an ordinal range no wider than kMaxCells; otherwise the array
        // is refused here.
        if (!ordinalRange(index->kind, low, high) || high - low >= kMaxCells)
            fail("'" + n.kids[1]->text + "' cannot index a static array", n);
        return true;
    }
    // One kid, the element alone, is a dynamic array.
    if (n.kids.size() != 3)
        return false;
    // A string bound is read as its first code point and marks the array as char-indexed, so
    // ['a'..'z'] gives bounds 97..122.
    auto bound = [&](const Node& b) -> std::int64_t {
        Variant v = constValue(b);
        if (!v.isString())
            return v.toInt();
        chars = true;
        return firstCodePoint(v.stringView());
    };
    low = bound(*n.kids[1]);
    high = bound(*n.kids[2]);
    return true;
}

TypePtr Resolver::recordType(const Node& n)
{
    auto t = std::make_shared<TypeInfo>();
    t->kind = TypeKind::Array;
    t->name = "record";
    t->isRecord = true;
    t->cells = 0;
    // Cells start at zero and add up field by field, so the cap is tested after each field.
    for (const auto& f : n.kids) {
        if (f->kind != NodeKind::Field)
            fail("Damaged syntax tree: record field expected", *f);
        checkShape(*f, 1, 1);
        std::string key = nameOf(*f);
        // Duplicate field names are found case-insensitively by a linear scan of the fields added
        // so far.
        for (const auto& have : t->fields)
            if (equalsNoCase(have.name, key))
                fail("Duplicate identifier '" + f->text + "'", *f);
        TypePtr ft = resolveType(f->kids[0].get(), false);
        // The field keeps its source spelling for messages; lookups in recordField and
        // typedConstValue ignore case.
        t->fields.push_back({f->text, ft});
        t->cells += ft->cells;
        if (t->cells > kMaxCells)
            fail("Type too large: more than 1000000 values", n);
    }
    return t;
}

// type Name = ...; in a unit (scope null) or a routine.
void Resolver::declareType(const Node& decl, RoutineScope* scope)
{
    checkShape(decl, 1, 1);
    std::string key = nameOf(decl);
    // A null scope selects the unit's type table.
    auto& types = scope ? scope->types : m_types;
    if (types.count(key))
        fail("Duplicate identifier '" + decl.text + "'", decl);
    const Node& def = *decl.kids[0];
    // Enumerations are handled apart because resolveType rejects an EnumType node.
    if (def.kind == NodeKind::EnumType) {
        types.emplace(key, enumType(decl, scope));
        return;
    }
    TypePtr t = resolveType(&def, false);
    // An alias stores its target's record itself, so the two names are one type; a structured
    // definition gets a renamed copy.
    if (def.kind != NodeKind::TypeRef) {
        // A new structured type takes the declared name, for messages.
        auto named = std::make_shared<TypeInfo>(*t);
        named->name = decl.text;
        t = std::move(named);
    }
    types.emplace(key, std::move(t));
}

// (a, b, c): constants 0, 1, 2 of the new type.
TypePtr Resolver::enumType(const Node& decl, RoutineScope* scope)
{
    auto t = std::make_shared<TypeInfo>();
    // An enumeration is an Int type; its values run from 0 in declaration order.
    t->kind = TypeKind::Int;
    t->name = decl.text;
    t->isEnum = true;
    std::int64_t value = 0;
    for (const auto& v : decl.kids[0]->kids) {
        if (v->kind != NodeKind::Name)
            fail("Damaged syntax tree: enumeration value expected", *v);
        std::string key = nameOf(*v);
        // In a routine the values join its constants and clash with its locals and constants; in a
        // unit they become global constants and clash with any global.
        if (scope) {
            if (scope->locals.count(key) || scope->consts.count(key))
                fail("Duplicate identifier '" + v->text + "'", *v);
            scope->consts.emplace(key, ConstSym{Variant(value), t});
        } else {
            if (m_globals.count(key))
                fail("Duplicate identifier '" + v->text + "'", *v);
            m_globals.emplace(key, GlobalSym{GlobalSym::Kind::Const, 0, t, Variant(value), nullptr});
        }
        ++value;
    }
    // enumCount is the number of values, which staticBounds uses as the index range.
    t->enumCount = value;
    return t;
}

// R.field of a record: an index into the array that holds it.
Typed Resolver::recordField(Typed recv, const std::string& fieldName, const Node* args, const Node& at)
{
    const TypeInfo& rt = *recv.type;
    // The field's position is its index: for a record with fields X and Y, R.Y becomes Index(R,
    // 1).
    for (std::size_t i = 0; i < rt.fields.size(); ++i) {
        if (!equalsNoCase(rt.fields[i].name, fieldName))
            continue;
        // Arguments after a field name mean call syntax, which a field cannot take.
        if (args)
            fail("'" + fieldName + "' is not a method", at);
        auto e = make(Op::Index, at);
        e->add(std::move(recv.ex));
        e->add(constant(Variant(static_cast<std::int64_t>(i)), nullptr, at).ex);
        // Marking the Index as a pure item lets addsToItself treat two readings of the same field
        // as one item.
        markPureItem(*e);
        return {std::move(e), rt.fields[i].type};
    }
    fail("Record " + rt.name + " has no field '" + fieldName + "'", at);
}

// A type's name used as a conversion: TColor(1), Byte(300), Char(72).
// A character cast to an integer type gives its code, as in Pascal.
Typed Resolver::scriptTypeCast(const TypePtr& t, const Node& callNode)
{
    if (callNode.kids.size() != 2)
        fail("A typecast takes one value", callNode);
    Typed v = expr(*callNode.kids[1]);
    // Variant, array and class casts only change the static type; the value is passed on
    // unchanged.
    if (t->kind == TypeKind::Variant || t->kind == TypeKind::Array || t->kind == TypeKind::Class)
        return {std::move(v.ex), t};
    // A character cast to an integer kind takes its code, so Integer('A') gives 65.
    if (isIntKind(t->kind) && v.type && v.type->kind == TypeKind::Char)
        v.ex = ordinalOf(std::move(v.ex), callNode);
    // A constant is converted at once, and a conversion error is reported at the cast's position.
    if (v.ex->op == Op::Const) {
        try {
            return constant(coerceTo(t->kind, v.ex->k), t, callNode);
        } catch (const ScriptError& e) {
            fail(e.what(), callNode);
        }
    }
    // Otherwise a run-time Cast carries the target kind in its slot.
    auto e = make(Op::Cast, callNode);
    e->slot = static_cast<std::int32_t>(t->kind);
    e->add(std::move(v.ex));
    return {std::move(e), t};
}

// The value of a typed constant: array constants "(a, b, c)" and record
// constants "(X: 1; Y: 2)" take the declared type's shape.
Variant Resolver::typedConstValue(const Node& n, const TypePtr& type)
{
    if (type->isRecord) {
        if (n.kind != NodeKind::SetLit)
            fail("Record constant expected", n);
        // The record constant starts from the type's zero, so fields left out keep their zero
        // values and a field named twice keeps its last value: (X: 1) for a record of X and Y
        // gives X 1 and Y's zero.
        Variant zero = zeroOfType(*type);
        std::vector<Variant> fields = zero.items();
        for (const auto& f : n.kids) {
            if (f->kind != NodeKind::Range || f->kids.size() != 2)
                fail("Record constant expected", *f);
            std::size_t i = 0;
            while (i < type->fields.size() && !equalsNoCase(type->fields[i].name, f->kids[0]->text))
                ++i;
            if (i == type->fields.size())
                fail("Record " + type->name + " has no field '" + f->kids[0]->text + "'", *f);
            fields[i] = typedConstValue(*f->kids[1], type->fields[i].type);
        }
        return Variant(std::move(fields));
    }
    if (type->kind == TypeKind::Array && !type->isSet && n.kind == NodeKind::SetLit) {
        // The element count is checked only for a static array, whose staticCount is not negative.
        if (type->staticCount >= 0 && static_cast<std::int64_t>(n.kids.size()) != type->staticCount)
            fail("Number of elements differs from declaration", n);
        std::vector<Variant> items;
        for (const auto& k : n.kids)
            items.push_back(type->element ? typedConstValue(*k, type->element) : constValue(*k));
        return Variant(std::move(items));
    }
    try {
        // Any other type takes the constant converted to its kind, with conversion errors moved to
        // this node.
        return coerceTo(type->kind, constValue(n));
    } catch (const ScriptError& e) {
        fail(e.what(), n);
    }
}

} // namespace qv::engine
