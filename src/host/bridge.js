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

  signals.forEach(function (name) {
    handlers[name] = [];
    backend[name] = {
      connect: function (handler) {
        handlers[name].push(handler);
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
  var parts = {};
  window.__textPart = function (id, text) {
    (parts[id] || (parts[id] = [])).push(text);
  };
  window.__textEnd = function (name, id, count, text) {
    var held = parts[id] || [];
    delete parts[id];
    if (held.length !== count - 1) return;
    held.push(text);
    window.__emit(name, held.join(""));
  };

  window.backend = backend;
})();
