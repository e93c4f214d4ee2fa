// The page side of the host's transport, the same in every web view. It defines window[name] for
// every bound name; each returns a promise settled by the host's reply. The web view's own means
// of carrying text are the adapter's: a function(receive, lost) that connects to the host, hands
// every message from the host to receive(head, body), calls lost(reason) when the host can no
// longer answer, and returns the function that posts one text to the host (or null when this
// document has no way to reach the host: it then gets no bindings). That function may return the
// promise of the message's own reply, the result's JSON text, where the web view has one; calls
// are otherwise settled by the host's "r" messages.
//
// Messages from the host are tagged by their first character. "s" + a script to run; "t" + a
// signal's name, a line break and its one text argument as it is (handed to window.__emit
// without parsing it as script); "p" + a text's number, a line break, the signal's name, a line
// break and one part of the text; "e" + the text's number, the count of its parts and the
// signal's name, each followed by a line break, and the last part; "r" + the JSON of a call's
// reply, {"id", "result"|"error"}; "c" + the reason every waiting call is rejected. A message may
// come as one text or as its head with every line break and its body apart: the body is then
// handed on without being searched or copied.
(function () {
  var names = /*NAMES*/[];
  var limit = /*LIMIT*/0;
  var adapter = /*ADAPTER*/null;
  // Ids start at a random place in each document: a reply still on its way to the document
  // before a reload never settles a call of the new one.
  var pending = {}, next = 1 + Math.floor(Math.random() * 2147483647) * 4096;

  function rejectAll(reason) {
    Object.keys(pending).forEach(function (id) {
      var p = pending[id];
      delete pending[id];
      p.reject(new Error(reason));
    });
  }

  function receive(head, body) {
    var whole = body === undefined;
    // The message's text from `at` on.
    function rest(at) {
      if (whole) return head.slice(at);
      return at >= head.length ? body : head.slice(at) + body;
    }
    function lineEnd(from) { return head.indexOf("\n", from); }
    var tag = head.charAt(0);
    if (tag === "s") {
      try { (0, eval)(rest(1)); } catch (e) { console.log(e); }
      return;
    }
    if (tag === "t") {
      var nl = lineEnd(1);
      if (window.__emit) window.__emit(head.slice(1, nl), rest(nl + 1));
      return;
    }
    if (tag === "p") {
      var at = lineEnd(1), named = lineEnd(at + 1);
      if (window.__textPart) window.__textPart(Number(head.slice(1, at)), rest(named + 1), head.slice(at + 1, named));
      return;
    }
    if (tag === "e") {
      var a = lineEnd(1), b = lineEnd(a + 1), c = lineEnd(b + 1);
      if (window.__textEnd) window.__textEnd(head.slice(b + 1, c), Number(head.slice(1, a)), Number(head.slice(a + 1, b)), rest(c + 1));
      return;
    }
    if (tag === "c") {
      rejectAll(rest(1));
      return;
    }
    if (tag !== "r") return;
    var m = JSON.parse(rest(1));
    var p = pending[m.id];
    if (!p) return;
    delete pending[m.id];
    if (Object.prototype.hasOwnProperty.call(m, "error")) p.reject(new Error(m.error));
    else p.resolve(m.result);
  }

  var post = adapter(receive, rejectAll);
  if (!post) return;
  names.forEach(function (name) {
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = next++;
        var msg = JSON.stringify({ id: id, name: name, args: args });
        // The host refuses a message over its limit as a whole: such a call fails alone.
        if (msg.length > limit / 3 && new TextEncoder().encode(msg).length > limit) {
          reject(new Error("call too large"));
          return;
        }
        // A web view whose messages carry their own reply settles the call with it.
        var reply = post(msg);
        if (reply && typeof reply.then === "function") {
          reply.then(function (text) { resolve(JSON.parse(text)); }, reject);
          return;
        }
        pending[id] = { resolve: resolve, reject: reject };
      });
    };
  });
})();
