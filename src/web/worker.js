// The page's worker: runs the module's encodings and decodings away from the page, so that a
// long text never stops it. Emscripten's loader follows this script in offsetdb.js.
//
// The page posts {id, kind: 'encode' or 'decode', args, bytes}: the command line's arguments
// after the program's name, and the text's or the listing's exact bytes. The worker answers
// {id, bytes} with the listing or the bytes the listing stands for, or {id, message} with the
// program's refusal; first of all {kind: 'ready', table, version, implied, constant}.
// Its names are kept in a function of their own: emscripten's loader, in the same scope, has a
// run() and the like of its own.
(function () {
  'use strict';

  var pending = [];
  var started = false;
  var utf8 = new TextEncoder();

  // The module's output, copied out of its memory.
  function output(size) {
    var at = Module._web_output();
    return HEAPU8.slice(at, at + size);
  }

  function outputText(size) {
    return new TextDecoder('utf-8').decode(output(size));
  }

  // Writes the arguments into the input, each ending in a NUL; their size, or -1 when too long.
  function putArguments(args) {
    var bytes = [];
    args.forEach(function (arg) {
      utf8.encode(arg).forEach(function (b) { bytes.push(b); });
      bytes.push(0);
    });
    if (bytes.length > Module._web_input_size()) {
      return -1;
    }
    HEAPU8.set(bytes, Module._web_input());
    return bytes.length;
  }

  function run(request) {
    var parts = [];
    var total = 0;
    // Keeps what a call made, or turns a refusal into the answer.
    function take(size) {
      if (size < 0) {
        throw { message: outputText(-size) };
      }
      if (size > 0) {
        parts.push(output(size));
        total += size;
      }
    }
    try {
      var argsSize = putArguments(request.args);
      if (argsSize < 0) {
        throw { message: 'the options are longer than the page takes' };
      }
      take(Module._web_start(argsSize));
      var bytes = request.bytes;
      var input = Module._web_input();
      var piece = request.kind === 'encode' ? Module._web_text_piece() : Module._web_listing_piece();
      var call = request.kind === 'encode' ? Module._web_encode : Module._web_decode;
      for (var at = 0; at < bytes.length; at += piece) {
        var chunk = bytes.subarray(at, Math.min(at + piece, bytes.length));
        HEAPU8.set(chunk, input);
        take(call(chunk.length));
      }
      take(request.kind === 'encode' ? Module._web_encode_finish() : Module._web_decode(0));
    } catch (refusal) {
      if (!refusal || typeof refusal.message !== 'string') {
        throw refusal;
      }
      postMessage({ id: request.id, kind: request.kind, message: refusal.message });
      return;
    }
    var whole = new Uint8Array(total);
    var done = 0;
    parts.forEach(function (part) {
      whole.set(part, done);
      done += part.length;
    });
    postMessage({ id: request.id, kind: request.kind, bytes: whole }, [whole.buffer]);
  }

  Module['onRuntimeInitialized'] = function () {
    started = true;
    postMessage({
      kind: 'ready',
      table: outputText(Module._web_target_table()),
      version: outputText(Module._web_version()),
      implied: outputText(Module._web_implied_cpus()),
      constant: outputText(Module._web_constant_targets()),
    });
    pending.splice(0).forEach(run);
  };

  self.onmessage = function (event) {
    if (started) {
      run(event.data);
    } else {
      pending.push(event.data);
    }
  };
})();
