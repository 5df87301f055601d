#pragma once
/// \file
/// `TfsStrings`: what a host object implements to act as a `TStrings`.
///
/// The standard library's TStrings members (Add, AddObject, Insert, Delete,
/// Clear, Exchange, IndexOf, IndexOfName, Count, Strings[], Objects[],
/// Names[], Values[], Text, CommaText, Delimiter, DelimitedText) work on any
/// object whose handle carries one of these, so a host class registered with
/// the ancestor TStrings (a list control's Items) gets them all by giving its
/// anchor the object: `anchor.setStrings(&items)`.
///
/// Indexes reach the implementation already checked against count().

#include "engine/value/variant.h"

#include <string>

namespace qv::engine {

class TfsStrings {
public:
    virtual ~TfsStrings() = default;

    virtual std::size_t count() const = 0;
    virtual std::string get(std::size_t index) const = 0;
    /// The line where the list keeps it, valid until the list changes; false
    /// when it keeps none (get() then makes it). Searches read lines through this.
    virtual bool view(std::size_t /*index*/, std::string_view& /*line*/) const { return false; }
    virtual void put(std::size_t index, std::string text) = 0;
    /// index may equal count() (appending).
    virtual void insert(std::size_t index, std::string text) = 0;
    virtual void remove(std::size_t index) = 0;
    virtual void clear()
    {
        for (std::size_t n = count(); n > 0; --n)
            remove(n - 1);
    }
    /// The object kept beside a line; nil when the list keeps none.
    virtual Variant object(std::size_t index) const;
    /// Lists that keep no objects refuse with a script error.
    virtual void putObject(std::size_t index, Variant object);
    /// A sorted list places added lines in order.
    virtual bool sorted() const { return false; }
    virtual bool caseSensitive() const { return false; }
    /// What adding a line a sorted list holds already does.
    enum class Duplicates {
        Ignore,
        Accept,
        Error
    };
    virtual Duplicates duplicates() const { return Duplicates::Accept; }

    /// The separator of DelimitedText: one character, "," unless a script changes it.
    std::string delimiter = ",";
    /// Between a name and its value in Names[], Values[] and IndexOfName: "=" unless changed.
    std::string nameValueSeparator = "=";
};

} // namespace qv::engine
