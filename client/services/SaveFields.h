// SaveFields: the save records' stored fields, named once per record.
//
// A save record lists its fields in a Reflect member, the same visitor form engine records use
// (engine/scene/Reflection.h), in the order they are stored:
//
//     template <class V> void Reflect(V& v) {
//         v("level", level, engine::Range(0, kMaxLevel));
//     }
//
// From that one list come the record's graph (ToNrbf: each field a member under its name, an NRBF
// primitive of the field's C++ type), reading it back (FromNrbf: the stored members must be exactly
// these, each of its field's type), mending out-of-range values (Mend), filling empty sub-records
// (FillEmpty) and the save tool's list of records and fields (Describe). A std::unique_ptr<R> field
// is a sub-record (the SaveService's): a member referencing R's object of class R::kClassName, null
// while empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/services/SaveLibrary.h"
#include "engine/scene/FieldRule.h"
#include "shared/Nrbf.h"

namespace Client::SaveFields {

namespace detail {

template <class T>
struct SubRecord : std::false_type {};
template <class R>
struct SubRecord<std::unique_ptr<R>> : std::true_type {
    using type = R;
};
template <class F>
inline constexpr bool kWholeNumber = std::is_integral_v<F> && !std::is_same_v<F, bool>;

// Reflect is written once for reading and writing; the visitors given a const record only read.
template <class R, class V>
void VisitConst(const R& record, V& visitor) {
    const_cast<R&>(record).Reflect(visitor);
}

// "Client.MoneyService" -> "MoneyService".
inline std::string_view ShortName(std::string_view className) {
    return className.substr(className.rfind('.') + 1);
}

void WarnMended(std::string_view record, const char* field, int64_t value, const engine::FieldRule& rule,
                int64_t mended);

struct Names {
    std::vector<std::string_view> names;
    template <class F>
    void operator()(const char* name, F&, const engine::FieldRule& = {}) {
        names.emplace_back(name);
    }
};

struct Writer {
    Vortell::Nrbf::ClassObject& graph;
    template <class F>
    void operator()(const char* name, F& field, const engine::FieldRule& = {});
};

struct Reader {
    const Vortell::Nrbf::ClassObject& graph;
    template <class F>
    void operator()(const char* name, F& field, const engine::FieldRule& = {});
};

// The defaults of the whole-number fields, in field order.
struct Defaults {
    std::vector<int64_t> values;
    template <class F>
    void operator()(const char*, F& field, const engine::FieldRule& = {}) {
        if constexpr (kWholeNumber<F>) values.push_back(field);
    }
};

template <class R>
struct Mender {
    const std::vector<int64_t>& defaults;
    size_t next = 0;
    int mended = 0;
    template <class F>
    void operator()(const char* name, F& field, const engine::FieldRule& rule = {});
};

struct FillEmpty {
    template <class F>
    void operator()(const char*, F& field, const engine::FieldRule& = {}) {
        if constexpr (SubRecord<F>::value)
            if (!field) field = std::make_unique<typename SubRecord<F>::type>();
    }
};

struct FieldList {
    std::string text;
    template <class F>
    void operator()(const char* field, F&, const engine::FieldRule& rule = {}) {
        if (!text.empty()) text += ", ";
        text += field;
        if (rule.ranged) {
            text += ' ';
            text += std::to_string(static_cast<int64_t>(rule.min));
            text += "..";
            text += std::to_string(static_cast<int64_t>(rule.max));
        }
    }
};

struct RecordList {
    std::vector<std::string> lines;
    template <class F>
    void operator()(const char* name, F&, const engine::FieldRule& = {}) {
        if constexpr (SubRecord<F>::value) {
            FieldList fields;
            typename SubRecord<F>::type().Reflect(fields);
            lines.push_back(std::string(name) + " (" + fields.text + ")");
        }
    }
};

}  // namespace detail

// The stored names of R's fields, in stored order.
template <class R>
std::vector<std::string_view> FieldNames() {
    detail::Names names;
    R().Reflect(names);
    return names.names;
}

template <class R>
Vortell::Nrbf::ClassObject ToNrbf(const R& record) {
    Vortell::Nrbf::ClassObject graph{std::string(R::kClassName), std::string(kSaveLibrary)};
    detail::Writer writer{graph};
    detail::VisitConst(record, writer);
    return graph;
}

// The record `graph` holds; throws Vortell::Nrbf::Error naming the class and member when the graph
// is of another class or library, lacks a field, has one more, or one of another type.
template <class R>
std::unique_ptr<R> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    const std::vector<std::string_view> names = FieldNames<R>();
    graph.Expect(R::kClassName, kSaveLibrary, names);
    auto record = std::make_unique<R>();
    detail::Reader reader{graph};
    record->Reflect(reader);
    return record;
}

// Brings each ranged field of `record` into its range: a value below it becomes the field's
// default (a new record's value), one above it the highest allowed value; one warning per mended
// field ("SaveService: LevelSaves.level -1 is outside 0..1000000; using 0"). Sub-records are mended
// too; empty ones are skipped. Returns the number of fields mended.
template <class R>
int Mend(R& record) {
    detail::Defaults defaults;
    R().Reflect(defaults);
    detail::Mender<R> mender{defaults.values};
    record.Reflect(mender);
    return mender.mended;
}

// Gives every empty sub-record of `record` a new one; present ones are kept as they are.
template <class R>
void FillEmpty(R& record) {
    detail::FillEmpty fill;
    record.Reflect(fill);
}

// One line per sub-record of R, with its fields and their ranges:
// "moneyService (isDirty, _amount 0..2147483647)".
template <class R>
std::vector<std::string> Describe() {
    detail::RecordList list;
    R().Reflect(list);
    return list.lines;
}

namespace detail {

template <class F>
void Writer::operator()(const char* name, F& field, const engine::FieldRule&) {
    if constexpr (SubRecord<F>::value) {
        using Sub = typename SubRecord<F>::type;
        graph.AddObject(name, std::string(Sub::kClassName),
                        field ? std::make_unique<Vortell::Nrbf::ClassObject>(ToNrbf(*field)) : nullptr);
    } else {
        graph.AddPrimitive(name, field);
    }
}

template <class F>
void Reader::operator()(const char* name, F& field, const engine::FieldRule&) {
    if constexpr (SubRecord<F>::value) {
        const Vortell::Nrbf::ClassObject* child = graph.GetObject(name);
        field = child ? FromNrbf<typename SubRecord<F>::type>(*child) : nullptr;
    } else {
        field = graph.GetPrimitive<F>(name);
    }
}

template <class R>
template <class F>
void Mender<R>::operator()(const char* name, F& field, const engine::FieldRule& rule) {
    if constexpr (SubRecord<F>::value) {
        if (field) mended += Mend(*field);
    } else if constexpr (kWholeNumber<F>) {
        const int64_t low = defaults[next++];
        if (!rule.ranged || (field >= rule.min && field <= rule.max)) return;
        const int64_t value = field;
        field = static_cast<F>(value < rule.min ? low : static_cast<int64_t>(rule.max));
        WarnMended(ShortName(R::kClassName), name, value, rule, field);
        ++mended;
    } else {
        static_assert(std::is_same_v<F, bool>, "a save field is a whole number, a bool or a sub-record");
    }
}

}  // namespace detail

}  // namespace Client::SaveFields
