(function () {
  var methods = /*METHODS*/[];
  var signals = /*SIGNALS*/[];
  var backend = {};
  var handlers = {};

  methods.forEach(function (name) {
    backend[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      var callback = null;
      if (args.length > 0 && typeof args[args.length - 1] === "function") {
        callback = args.pop();
      }
      var binding = window["b_" + name];
      if (typeof binding !== "function") {
        if (callback) callback(undefined);
        return Promise.resolve(undefined);
      }
      var promise = binding.apply(window, args);
      if (callback) {
        promise.then(function (result) {
          callback(result);
        }, function (err) {
          console.log("bind " + name, err);
          callback(undefined);
        });
      }
      return promise;
    };
  });

  var firstPartHandlers = {};
  signals.forEach(function (name) {
    handlers[name] = [];
    firstPartHandlers[name] = [];
    backend[name] = {
      connect: function (handler) {
        handlers[name].push(handler);
      },
      // Called with the first part of a text the host sends in parts, as soon as it arrives: the
      // whole text still reaches the connected handlers once its last part has come.
      connectFirstPart: function (handler) {
        firstPartHandlers[name].push(handler);
      }
    };
  });

  window.__emit = function (signal) {
    var list = handlers.hasOwnProperty(signal) ? handlers[signal] : null;
    if (!list) return;
    var args = Array.prototype.slice.call(arguments, 1);
    list.slice().forEach(function (handler) {
      try {
        handler.apply(null, args);
      } catch (err) {
        console.log("signal " + signal, err);
      }
    });
  };

  // A signal's text that the host sends in parts: each part is held by its text's number until
  // the last one comes, in the signals' order, and names the signal. Parts sent before this page
  // was loaded are missing from the count: such a text was not meant for this page.
  // The handlers get the parts joined by concatenation: the engine keeps such a string as the
  // list of its parts until something reads it whole, so a handler that reads the parts instead
  // (__textParts, while the signal is being handled) never makes a second, flat copy of a text of
  // many megabytes.
  var parts = {};
  var handled = null;  // the parts of the text being handed to the handlers, and its length
  window.__textPart = function (id, text, name) {
    var held = parts[id] || (parts[id] = []);
    held.push(text);
    if (held.length !== 1 || !firstPartHandlers.hasOwnProperty(name)) return;
    firstPartHandlers[name].slice().forEach(function (handler) {
      try {
        handler(text);
      } catch (err) {
        console.log("first part of " + name, err);
      }
    });
  };
  window.__textEnd = function (name, id, count, text) {
    var held = parts[id] || [];
    delete parts[id];
    if (held.length !== count - 1) return;
    held.push(text);
    var whole = held[0];
    for (var i = 1; i < held.length; i++) whole += held[i];
    var outer = handled;
    handled = { parts: held, length: whole.length };
    try {
      window.__emit(name, whole);
    } finally {
      handled = outer;
    }
  };
  // The parts of `text` when it is the text the signal being handled carries, else null.
  window.__textParts = function (text) {
    return handled && typeof text === "string" && text.length === handled.length ? handled.parts.slice() : null;
  };

  window.backend = backend;
})();
