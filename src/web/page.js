// The page: its controls, the options in its address, and the runs it asks of the worker, which
// holds the program's core (worker.js). What the page shows is what the core made, as it made it.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const worker = new Worker('offsetdb.js');
  const utf8 = new TextEncoder();

  // What the module says of itself: its processors, each with its syntaxes, as --list-targets
  // lists them, and the processor the program takes for each syntax without --cpu.
  let cpus = [];
  let implied = new Map();
  let defaultSyntax = '';
  // Where --const applies: the syntaxes whose plain listing takes it, and each processor's
  // syntaxes whose unit does.
  let constantListings = [];
  let constantUnits = new Map();

  // The options as the page holds them: the names as given, which may be no processor's or
  // syntax's when the address named one; the program then says so.
  const options = { cpu: '', syntax: '', decoder: false, constant: false, label: '', perLine: '' };

  let source = 'text';  // which of the text and the file is encoded
  let decodeSource = 'input';
  let fileBytes = null;
  let decodeFileBytes = null;
  let listingBytes = new Uint8Array(0);
  let decodedBytes = new Uint8Array(0);
  let nextId = 1;
  const shownAtMost = 200000;
  const runs = {
    encode: { busy: false, again: false, output: 'listing', done: 0 },
    decode: { busy: false, again: false, output: 'decoded', done: 0 },
  };

  function parseTargets(table) {
    return table.split('\n').filter((line) => line !== '').map((line) => {
      // The syntaxes run up to a ';', after which the table may say more of the processor.
      const match = /^([^ :]+)(?: \(([^)]*)\))?:([^;]*)/.exec(line);
      return {
        name: match[1],
        aliases: match[2] ? match[2].split(', ') : [],
        syntaxes: match[3].split(' ').filter((word) => word !== ''),
      };
    });
  }

  function cpuNamed(name) {
    return cpus.find((cpu) => cpu.name === name || cpu.aliases.includes(name));
  }

  // The options in the address: "#cpu=i8086&syntax=nasm&decoder=1&label=msg&per-line=16".
  function readFragment() {
    const given = new Map();
    for (const pair of location.hash.replace(/^#/, '').split('&')) {
      if (pair === '') {
        continue;
      }
      const equals = pair.indexOf('=');
      const key = equals < 0 ? pair : pair.slice(0, equals);
      const raw = equals < 0 ? '' : pair.slice(equals + 1);
      let value = raw;
      try {
        value = decodeURIComponent(raw.replace(/\+/g, ' '));
      } catch (error) {
        value = raw;
      }
      given.set(key, value);
    }
    const known = cpuNamed(given.get('cpu') || '');
    options.syntax = given.has('syntax') ? given.get('syntax')
      : known ? (known.syntaxes.includes(defaultSyntax) ? defaultSyntax : known.syntaxes[0])
      : defaultSyntax;
    options.cpu = given.has('cpu') ? (known ? known.name : given.get('cpu'))
      : implied.get(options.syntax) || implied.get(defaultSyntax);
    options.decoder = given.get('decoder') === '1';
    options.constant = given.get('const') === '1';
    options.label = given.get('label') || '';
    options.perLine = given.get('per-line') || '';
  }

  function writeFragment() {
    let fragment = 'cpu=' + encodeURIComponent(options.cpu) + '&syntax=' +
      encodeURIComponent(options.syntax);
    if (options.decoder) {
      fragment += '&decoder=1';
    }
    if (options.constant) {
      fragment += '&const=1';
    }
    if (options.label !== '') {
      fragment += '&label=' + encodeURIComponent(options.label);
    }
    if (options.perLine !== '') {
      fragment += '&per-line=' + encodeURIComponent(options.perLine);
    }
    history.replaceState(null, '', '#' + fragment);
  }

  // Fills a select with names, and with the one chosen where it is none of them.
  function fill(select, names, chosen) {
    select.replaceChildren();
    const all = names.includes(chosen) || chosen === '' ? names : names.concat([chosen]);
    for (const name of all) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = names.includes(name) ? name : name + ' (not offered)';
      select.append(option);
    }
    select.value = chosen;
  }

  function showOptions() {
    fill($('cpu'), cpus.map((cpu) => cpu.name), options.cpu);
    const cpu = cpuNamed(options.cpu);
    fill($('syntax'), cpu ? cpu.syntaxes : [], options.syntax);
    $('decoder').checked = options.decoder;
    // Offered where the pair takes it; an address that asked for it elsewhere may take it back.
    $('const').checked = options.constant;
    $('const').disabled = !constantOffered() && !options.constant;
    $('label').value = options.label;
    $('per-line').value = options.perLine;
  }

  function constantOffered() {
    return options.decoder ? (constantUnits.get(options.cpu) || []).includes(options.syntax)
      : constantListings.includes(options.syntax);
  }

  // A change of the pair or of the decoder drops --const where the new one does not take it.
  function pairChanged() {
    if (!constantOffered()) {
      options.constant = false;
    }
    showOptions();
    optionsChanged();
  }

  // The command line the program would be given for the same listing, after its name.
  function encodeArguments() {
    const args = ['-s', options.syntax, '--cpu', options.cpu];
    if (options.decoder) {
      args.push('--decoder');
    }
    if (options.constant) {
      args.push('--const');
    }
    if (options.label !== '') {
      args.push('-n', options.label);
    }
    const perLine = $('per-line');
    if (options.perLine !== '' || perLine.validity.badInput) {
      args.push('-c', options.perLine);
    }
    args.push('-');
    return args;
  }

  function decodeArguments() {
    const label = $('decode-label').value;
    return label === '' ? ['-d', '-'] : ['-d', '-n', label, '-'];
  }

  function request(kind) {
    const run = runs[kind];
    if (cpus.length === 0) {
      return;  // asked again once the module is ready
    }
    if (run.busy) {
      run.again = true;
      return;
    }
    run.busy = true;
    run.again = false;
    $(run.output).setAttribute('aria-busy', 'true');
    const message = kind === 'encode'
      ? { args: encodeArguments(),
          bytes: source === 'file' && fileBytes ? fileBytes : utf8.encode($('text').value) }
      : { args: decodeArguments(),
          bytes: decodeSource === 'file' && decodeFileBytes ? decodeFileBytes
            : utf8.encode($('decode-input').value) };
    message.id = nextId++;
    message.kind = kind;
    worker.postMessage(message);
  }

  function showListing(answer) {
    const refused = answer.message !== undefined;
    listingBytes = refused ? new Uint8Array(0) : answer.bytes;
    // The program writes ASCII alone: each byte is its character.
    const text = new TextDecoder('utf-8').decode(listingBytes);
    $('listing').textContent = text;
    $('error').textContent = refused ? answer.message : '';
    // Where the exact text shows badly, or would take the page long to lay out, a readable view
    // stands in for it.
    const loneCr = /\r(?!\n)/.test(text);
    const large = text.length > shownAtMost;
    let note = '';
    if (large) {
      note = 'The listing is ' + text.length + ' bytes: its first ' + shownAtMost +
        ' are shown. Copy and Download give all of it.';
    }
    if (loneCr) {
      note += (note ? ' ' : '') + 'Its lines end in a lone carriage return, which a browser ' +
        'does not show as a line end: here they are shown as line breaks. Copy and Download ' +
        'give the exact bytes.';
    }
    $('listing').hidden = note !== '';
    $('readable').hidden = note === '';
    $('readable-note').textContent = note;
    $('listing-readable').textContent =
      note === '' ? '' : text.slice(0, shownAtMost).replace(/\r(?!\n)/g, '\n');
    $('listing-status').textContent = refused ? '' : listingBytes.length + ' bytes';
  }

  function showDecoded(answer) {
    const refused = answer.message !== undefined;
    decodedBytes = refused ? new Uint8Array(0) : answer.bytes;
    let text = '';
    let valid = true;
    try {
      text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(decodedBytes);
    } catch (error) {
      valid = false;
    }
    $('decoded').textContent = text;
    $('decoded-hex').textContent =
      Array.from(decodedBytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
    // Too many to lay out in a moment: kept, not shown.
    const large = decodedBytes.length > shownAtMost / 3;
    $('decoded').hidden = large;
    $('decoded-hex').hidden = large;
    $('decoded-note').hidden = !large;
    $('decoded-note').textContent = large ? 'Too many bytes to show: download them.' : '';
    $('error').textContent = refused ? answer.message : '';
    $('decode-status').textContent = refused ? ''
      : decodedBytes.length + ' bytes' + (valid ? '' : ', not valid UTF-8: see them as hexadecimal');
  }

  worker.onmessage = (event) => {
    const answer = event.data;
    if (answer.kind === 'ready') {
      cpus = parseTargets(answer.table);
      const lines = answer.implied.split('\n').filter((line) => line !== '');
      implied = new Map(lines.map((line) => line.split(' ')));
      defaultSyntax = lines[0].split(' ')[0];
      const constant = answer.constant.split('\n').filter((line) => line !== '')
        .map((line) => line.split(':'))
        .map(([name, syntaxes]) => [name, syntaxes.split(' ').filter((word) => word !== '')]);
      constantListings = constant[0][1];
      constantUnits = new Map(constant.slice(1));
      $('version').textContent = answer.version;
      readFragment();
      showOptions();
      writeFragment();
      request('encode');
      return;
    }
    const run = runs[answer.kind];
    run.busy = false;
    if (run.again) {
      request(answer.kind);  // what this answered has changed since
      return;
    }
    (answer.kind === 'encode' ? showListing : showDecoded)(answer);
    run.done += 1;
    const output = $(run.output);
    output.dataset.done = String(run.done);
    output.setAttribute('aria-busy', 'false');
  };

  worker.onerror = (event) => {
    $('error').textContent = 'the page failed: ' + event.message;
  };

  function optionsChanged() {
    writeFragment();
    request('encode');
  }

  $('cpu').addEventListener('change', () => {
    options.cpu = $('cpu').value;
    const cpu = cpuNamed(options.cpu);
    if (cpu && !cpu.syntaxes.includes(options.syntax)) {
      options.syntax = cpu.syntaxes.includes(defaultSyntax) ? defaultSyntax : cpu.syntaxes[0];
    }
    pairChanged();
  });
  $('syntax').addEventListener('change', () => {
    options.syntax = $('syntax').value;
    pairChanged();
  });
  $('decoder').addEventListener('change', () => {
    options.decoder = $('decoder').checked;
    pairChanged();
  });
  $('const').addEventListener('change', () => {
    options.constant = $('const').checked;
    showOptions();
    optionsChanged();
  });
  $('label').addEventListener('input', () => {
    options.label = $('label').value;
    optionsChanged();
  });
  $('per-line').addEventListener('input', () => {
    options.perLine = $('per-line').value;
    optionsChanged();
  });
  window.addEventListener('hashchange', () => {
    readFragment();
    showOptions();
    request('encode');
  });

  $('text').addEventListener('input', () => {
    source = 'text';
    $('source').textContent = 'the text';
    request('encode');
  });

  async function takeFile(file, decoding) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      $('error').textContent = file.name + ': ' + error.message;
      return;
    }
    const what = 'the file ' + file.name + ' (' + bytes.length + ' bytes)';
    if (decoding) {
      decodeFileBytes = bytes;
      decodeSource = 'file';
      $('decode-status').textContent = 'Decoding ' + what;
      request('decode');
    } else {
      fileBytes = bytes;
      source = 'file';
      $('source').textContent = what;
      request('encode');
    }
  }

  $('file').addEventListener('change', () => {
    const file = $('file').files[0];
    if (file) {
      takeFile(file, false);
    } else {
      source = 'text';
      $('source').textContent = 'the text';
      request('encode');
    }
  });
  $('decode-file').addEventListener('change', () => {
    const file = $('decode-file').files[0];
    if (file) {
      takeFile(file, true);
    } else {
      decodeSource = 'input';
      request('decode');
    }
  });
  $('decode-input').addEventListener('input', () => {
    decodeSource = 'input';
    request('decode');
  });
  $('decode-label').addEventListener('input', () => request('decode'));

  // A file dropped on the decoding's part is decoded, anywhere else encoded.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const file = event.dataTransfer.files[0];
    if (file) {
      const decoding = event.target.closest && event.target.closest('[aria-labelledby=decode-title]');
      const input = decoding ? $('decode-file') : $('file');
      input.files = event.dataTransfer.files;
      takeFile(file, Boolean(decoding));
    }
  });

  // Saves bytes as a file through an ordinary download.
  function save(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  $('download').addEventListener('click', () => {
    save(listingBytes, (options.label || 'VarName') + '_' + options.syntax + '.txt');
  });
  $('decode-download').addEventListener('click', () => {
    save(decodedBytes, ($('decode-label').value || 'decoded') + '.bin');
  });
  $('copy').addEventListener('click', async () => {
    const text = $('listing').textContent;
    try {
      await navigator.clipboard.writeText(text);
      $('listing-status').textContent = 'Copied ' + listingBytes.length + ' bytes.';
    } catch (error) {
      $('listing-status').textContent = 'The browser did not let the page copy: select the listing and copy it.';
    }
  });
})();
