#pragma once
// Turns a typed operation `R op(App&, A...)` into a binding that decodes its JSON arguments
// strictly: a wrong count, or an argument that does not decode, rejects the call. A JSON null
// decodes to "" for a text and false for a boolean.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "host/app.h"
#include "host/web_host.h"
#include "util/json_read.h"

// A result that is already JSON (an object, not a text holding JSON).
struct RawJson {
    std::string text;
};

// A list of paths that the page sends as a text holding a JSON array of texts (its selection as
// it keeps it). A text holding anything else is no list (`paths` empty) but does not reject the
// call: the method answers it with its own nothing-done value. An argument that is no text at
// all rejects the call like any other.
struct PathListText {
    std::optional<std::vector<std::string>> paths;
};

namespace bind_detail {

template <class T>
struct Decode;

template <>
struct Decode<std::string> {
    static std::string from(const util::Json& j) {
        if (j.is_null()) return "";
        if (!j.is_string()) throw BindError("expected a text");
        return j.get<std::string>();
    }
};
template <>
struct Decode<bool> {
    static bool from(const util::Json& j) {
        if (j.is_null()) return false;
        if (!j.is_boolean()) throw BindError("expected a boolean");
        return j.get<bool>();
    }
};
template <>
struct Decode<int64_t> {
    static int64_t from(const util::Json& j) {
        if (j.is_number_integer()) return j.get<int64_t>();
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
        }
        throw BindError("expected an integer");
    }
};
// The texts of a JSON array of texts; none for any other value.
inline std::optional<std::vector<std::string>> textsOf(const util::Json& j) {
    if (!j.is_array()) return std::nullopt;
    std::vector<std::string> v;
    for (const auto& e : j) {
        if (!e.is_string()) return std::nullopt;
        v.push_back(e.get<std::string>());
    }
    return v;
}

template <>
struct Decode<std::vector<std::string>> {
    static std::vector<std::string> from(const util::Json& j) {
        auto v = textsOf(j);
        if (!v) throw BindError("expected a list of texts");
        return std::move(*v);
    }
};
template <>
struct Decode<PathListText> {
    static PathListText from(const util::Json& j) { return {textsOf(util::parseJson(Decode<std::string>::from(j)))}; }
};

inline std::string encode(const std::string& s) { return util::jsonString(s); }
inline std::string encode(bool b) { return b ? "true" : "false"; }
inline std::string encode(int64_t v) {
    std::string s;
    util::appendJsonInt(s, v);
    return s;
}
inline std::string encode(int v) { return encode(static_cast<int64_t>(v)); }
inline std::string encode(const std::vector<std::string>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ',';
        util::appendJsonString(s, v[i]);
    }
    return s + "]";
}
inline std::string encode(const RawJson& r) { return r.text; }

template <class F>
struct Invoker;

template <class R, class... A>
struct Invoker<R (*)(App&, A...)> {
    template <R (*F)(App&, A...)>
    static std::string call(App& app, const util::Json& args) {
        if (!args.is_array() || args.size() != sizeof...(A))
            throw BindError("expected " + std::to_string(sizeof...(A)) + " argument(s)");
        return callWith<F>(app, args, std::index_sequence_for<A...>{});
    }
    template <R (*F)(App&, A...), size_t... I>
    static std::string callWith(App& app, const util::Json& args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> decoded{Decode<std::decay_t<A>>::from(args[I])...};
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&... a) { F(app, std::move(a)...); }, decoded);
            return "null";
        } else {
            return encode(std::apply([&](auto&... a) { return F(app, std::move(a)...); }, decoded));
        }
    }
};

// One letter per argument as the page sends it: s text (a path list included), b boolean,
// i integer, l list of texts. A type whose decoder says it reads a text (`kFromText`) is a text.
template <class T>
constexpr char kArgKind = requires {
    Decode<T>::kFromText;
}
? 's' : 0;
template <>
constexpr char kArgKind<std::string> = 's';
template <>
constexpr char kArgKind<PathListText> = 's';
template <>
constexpr char kArgKind<bool> = 'b';
template <>
constexpr char kArgKind<int64_t> = 'i';
template <>
constexpr char kArgKind<std::vector<std::string>> = 'l';

template <class F>
struct ArgKinds;
template <class R, class... A>
struct ArgKinds<R (*)(App&, A...)> {
    static constexpr char text[] = {kArgKind<std::decay_t<A>>..., '\0'};
    static_assert(((kArgKind<std::decay_t<A>> != 0) && ...), "an argument type bind.h cannot decode");
};

}  // namespace bind_detail

using Handler = std::string (*)(App& app, const util::Json& args);

// bindOp<&op>: the handler for a typed operation.
template <auto F>
constexpr Handler bindOp = &bind_detail::Invoker<decltype(F)>::template call<F>;

// argKinds<&op>: the kinds of its arguments, e.g. "ssb" (see bind_detail::kArgKind).
template <auto F>
constexpr std::string_view argKinds = bind_detail::ArgKinds<decltype(F)>::text;
