(function () {
  var methods = ["open_file", "get_special_folder", "list_directory", "list_dl_directory",
    "set_theme", "set_language", "set_download_drive", "get_video_server_port",
    "get_video_thumbnail", "read_text_file", "set_clipboard", "get_clipboard_text",
    "set_clipboard_text", "paste_files", "create_folder_check", "create_file_check",
    "get_properties", "rename_file", "delete_file", "delete_files", "empty_recycle_bin",
    "set_sort", "set_preview_enabled", "set_hide_extensions", "set_limit_name",
    "set_view_mode", "set_show_hidden", "get_config", "get_drives", "get_downloads",
    "cancel_download", "pause_download", "retry_download", "clear_completed_downloads",
    "start_external_download_fast", "set_default_explorer", "unset_default_explorer",
    "is_default_explorer", "win_minimize", "win_maximize", "win_close", "win_drag",
    "win_resize", "initialize", "get_version", "check_updates", "download_update",
    "search_directory", "get_drive_info", "get_quick_access", "pin_folder", "unpin_folder",
    "open_with", "open_terminal", "open_in_new_window", "shell_open", "compress_to_zip",
    "extract_zip", "get_free_download_name", "delete_download", "remove_download"];
  var signals = ["directory_listing", "dl_directory_listing", "downloads_list_updated",
    "download_progress", "download_complete", "frequent_file_updated", "theme_changed",
    "language_changed", "error_toast", "init_finished", "search_results",
    "view_mode_changed", "show_hidden_changed", "quick_access_changed", "archive_done"];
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

  window.backend = backend;
})();
