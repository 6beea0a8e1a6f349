// The page: the window's conversion tab and dictionary tab for the browser. The engine's code
// stands before this in the same script; the module's bytes are embedded below by the build.
// Files and large texts are read, converted and written in the worker, so the page keeps
// answering; the boxes show what a person can read of them, and the whole is kept for saving.
// The rules of files (opening, saving, the names of converted files) and the table's captions
// are the engine's, as the window's are; the page only says them in its own words.
(async () => {
  const WASM_BASE64 = '@WASM_BASE64@';
  // The most characters a box shows: the browser's text box stalls for seconds on a million.
  const SHOWN = 20000;
  // A pasted text beyond this many characters is refused at once (a file may be opened instead).
  const PASTE_LIMIT = 64 << 20;
  const DONE = '恭喜,全部转换完毕...';
  // What a text that is not Chinese looks like, as the engine names it.
  const LOOKS = {
    'euc-kr': 'EUC-KR 编码的韩文', 'euc-jp': 'EUC-JP 编码的日文', 'shift-jis': 'Shift_JIS 编码的日文',
    japanese: '日文', korean: '韩文', '8-bit': '八位编码（如俄文、西欧文字）的文字',
    hz: 'HZ 编码的文字', 'iso-2022': 'ISO-2022 编码的文字', 'partly-utf-8': '一部分为 UTF-8 编码的文字',
  };
  const $ = (id) => document.getElementById(id);
  const source = $('source'), result = $('result'), status = $('status'), progress = $('progress');
  const notice = $('notice'), saveEncoding = $('save-encoding');

  const wasm = Uint8Array.from(atob(WASM_BASE64), (c) => c.charCodeAt(0));
  const engine = await loadEngine(wasm);
  const worker = new Worker(URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' })));
  worker.postMessage({ wasm: wasm.buffer }, [wasm.buffer]);
  const jobs = new Map();
  let nextJob = 1;
  worker.onmessage = (event) => {
    const reply = event.data, job = jobs.get(reply.id);
    if (!job) return;
    if (reply.progress !== undefined) return job.progress(reply.progress);
    jobs.delete(reply.id);
    if (reply.error !== undefined) job.reject(Object.assign(new ConversionError(reply.error.message, reply.error.offset, reply.error), reply.error));
    else job.resolve(reply);
  };
  // A job for the worker (see worker.js); resolves to its reply.
  function inWorker(job, transfer = [], progressTo = showProgress) {
    const id = nextJob++;
    return new Promise((resolve, reject) => {
      jobs.set(id, { resolve, reject, progress: progressTo });
      worker.postMessage({ id, shown: SHOWN, ...job }, transfer);
    });
  }

  const direction = () => ($('to-simplified').checked ? 'simplified' : 'traditional');
  // The choices of a conversion: annotation, and by words with a region and its words (else the
  // table's rule).
  const choices = () => {
    if (!$('phrases').checked) return { annotate: $('annotate').checked };
    wordsFor(direction());
    return {
      annotate: $('annotate').checked,
      phrases: true,
      region: $('region').value || undefined,
      ...($('region').value && $('region-words').checked ? { regionWords: true } : {}),
    };
  };
  // The word tables stand in the page as text until words are first asked for a direction:
  // then this thread's engine and the worker's are given them, and the text is let go.
  function wordsFor(to) {
    if (engine.hasWords(to)) return;
    const holder = $(`words-${to}`);
    const text = atob(holder.textContent);
    holder.remove();
    const words = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) words[i] = text.charCodeAt(i);
    engine.supplyWords(to, words);
    worker.postMessage({ words: to, bytes: words.buffer }, [words.buffer]);
  }
  // The region goes with words, and the region's words with a region.
  function enableWordChoices() {
    $('region').disabled = !$('phrases').checked;
    $('region-words').disabled = !$('phrases').checked || !$('region').value;
  }
  // By words or not, the region and its words are remembered between visits (where the browser
  // keeps anything for the page).
  const remembered = (() => { try { return window.localStorage; } catch { return null; } })();
  function remember() {
    try {
      remembered?.setItem('tesmadil-phrases', $('phrases').checked ? 'on' : 'off');
      remembered?.setItem('tesmadil-region', $('region').value);
      remembered?.setItem('tesmadil-region-words', $('region-words').checked ? 'on' : 'off');
    } catch { /* not kept: private browsing, or a full store */ }
  }
  try {
    $('phrases').checked = remembered?.getItem('tesmadil-phrases') === 'on';
    $('region').value = remembered?.getItem('tesmadil-region') || '';
    $('region-words').checked = remembered?.getItem('tesmadil-region-words') === 'on';
  } catch { /* nothing kept */ }
  enableWordChoices();
  const shownName = (encoding) => engine.encodingLabel(encoding);
  function showNotice(text, isError) {
    notice.textContent = text;
    notice.classList.toggle('error', Boolean(isError));
    notice.hidden = !text;
  }
  function showProgress(fraction) {
    progress.hidden = fraction === null;
    if (fraction !== null) progress.value = fraction;
  }

  // An error as the page says it: in Chinese, placed by line and column.
  function said(error, encoding) {
    const where = error.line ? `第 ${error.line} 行第 ${error.column} 个字符` : `第 ${error.offset + 1} 个字节`;
    const named = /not valid ([\w-]+)/.exec(error.message);
    const name = encoding ? shownName(encoding) : named ? named[1] : '';
    switch (error.kind) {
      case 'invalid':
        return `${where}不是有效的 ${name} 文字。`;
      case 'unencodable': {
        const c = String.fromCodePoint(error.codePoint);
        const code = `U+${error.codePoint.toString(16).toUpperCase().padStart(4, '0')}`;
        return `${where}“${c}”（${code}）无法用 ${name} 写出；请保存为 UTF-8 或 GB18030，它们能写出所有字符。`;
      }
      case 'unclear':
        return error.likely && error.likely.length
          ? `无法确定编码（可能是 ${error.likely.map(shownName).join('、')}）。`
          : '它在哪种编码里都不是有效的文字。';
      case 'not-text':
        return '这不是文本文件（可能是程序或图片），无法转换。';
      case 'foreign':
        return `这不是中文文本：看来是${LOOKS[error.looksLike] || '别的语言的文字'}，不作转换。`;
      default:
        return `出现错误：${error.message}`;
    }
  }

  // What the source box stands for: null when the box holds the whole text (typed, or a small
  // file unedited or edited); else a text held by the worker, of which the box shows the start.
  // `file` is the file the source came from, for saving: { name, encoding, marked, lineFeeds }.
  let held = null;
  let file = null;
  // The converted text behind the result box: its bytes and their encoding, the direction and
  // the file name they were made with, and the text the box was given (to see it edited).
  let converted = null;
  // Each action takes a number; the result of one that a later action has overtaken is dropped.
  let generation = 0;

  function showSource(text, length) {
    const whole = length <= SHOWN;
    source.value = text;
    source.readOnly = !whole;
    $('source-note').hidden = whole;
    $('source-note').textContent = whole ? '' : `共 ${length} 个字符，这里只显示前 ${SHOWN} 个；转换和保存用全文。点“清空”可重新输入。`;
  }
  function showResult(next) {
    converted = next;
    const whole = !next || next.length <= SHOWN;
    result.value = next ? next.text : '';
    if (next) next.text = result.value;
    result.readOnly = !whole;
    $('result-note').hidden = whole;
    $('result-note').textContent = whole ? '' : `共 ${next.length} 个字符，这里只显示前 ${SHOWN} 个；保存时保存全文。`;
  }
  // The characters no word decided, marked in the result behind its text and listed below it,
  // each a button that selects it in the result. Only those in the part the box shows.
  const marks = $('result-marks');
  let marked = null;
  function showUncertain(found) {
    marked = null;
    marks.replaceChildren();
    $('uncertain-list').replaceChildren();
    $('uncertain').hidden = true;
    if (!found || !converted) return;
    const shown = result.value;
    // Each one's place in the box's text, from its line and column in the result.
    const lineStarts = [0];
    for (let i = shown.indexOf('\n'); i !== -1; i = shown.indexOf('\n', i + 1)) lineStarts.push(i + 1);
    const placed = [];
    for (const u of found) {
      if (u.resultLine > lineStarts.length) break;
      let at = lineStarts[u.resultLine - 1];
      for (let c = 1; c < u.resultColumn && at < shown.length; c++) at += shown.codePointAt(at) > 0xffff ? 2 : 1;
      if (at >= shown.length) continue;
      placed.push({ ...u, at, length: shown.codePointAt(at) > 0xffff ? 2 : 1 });
    }
    if (!placed.length) return;
    marked = { text: shown, placed };
    const fragment = document.createDocumentFragment();
    let from = 0;
    for (const u of placed) {
      fragment.append(shown.slice(from, u.at), Object.assign(document.createElement('mark'), { textContent: shown.slice(u.at, u.at + u.length) }));
      from = u.at + u.length;
    }
    fragment.append(shown.slice(from), '\n');
    marks.append(fragment);
    const list = document.createDocumentFragment();
    for (const u of placed.slice(0, 500)) {
      const button = Object.assign(document.createElement('button'), {
        type: 'button',
        textContent: `第 ${u.resultLine} 行第 ${u.resultColumn} 个字：${u.character} → ${u.chosen}（也可能是 ${u.others.join('、')}）`,
      });
      button.addEventListener('click', () => {
        result.focus();
        result.setSelectionRange(u.at, u.at + u.length);
      });
      const item = document.createElement('li');
      item.append(button);
      list.append(item);
    }
    $('uncertain-list').append(list);
    const more = placed.length > 500 ? `，这里列出前 500 个` : '';
    const part = converted.length > SHOWN ? `结果的前 ${SHOWN} 个字符中有` : '结果中有';
    $('uncertain-note').textContent = `${part} ${placed.length} 个字有几种写法而没有词来决定，已在结果中标出（加点下划线）${more}；点一个可在结果中选中它。`;
    $('uncertain').hidden = false;
    fitMarks();
  }
  // The marks lie exactly behind the box's text: the same size inside its border, the same
  // scroll.
  function fitMarks() {
    if (!marked) return;
    const style = getComputedStyle(result);
    Object.assign(marks.style, {
      top: style.borderTopWidth, left: style.borderLeftWidth,
      width: `${result.clientWidth}px`, height: `${result.clientHeight}px`,
    });
    marks.scrollTop = result.scrollTop;
  }
  result.addEventListener('scroll', () => { marks.scrollTop = result.scrollTop; });
  new ResizeObserver(fitMarks).observe(result);
  // An edited result is no longer what was marked.
  result.addEventListener('input', () => { if (marked && result.value !== marked.text) showUncertain(null); });

  function forgetSource() {
    held = null;
    file = null;
    source.readOnly = false;
    $('source-note').hidden = true;
    const fileOption = saveEncoding.querySelector('option[value="file"]');
    if (saveEncoding.value === 'file') saveEncoding.value = 'utf-8';
    fileOption.hidden = true;
  }

  // keepNotice: what opening the file said stays on show.
  async function convertNow(keepNotice = false) {
    const mine = ++generation;
    const to = direction(), options = choices(), name = file ? file.name : null;
    status.textContent = '';
    if (!keepNotice) showNotice('');
    try {
      let next;
      if (held || source.value.length > SHOWN) {
        showProgress(0);
        const reply = await inWorker({ kind: 'convert', to, options, text: held ? undefined : source.value });
        next = { bytes: reply.bytes, encoding: reply.encoding, text: reply.shown.text, length: reply.shown.length, uncertain: reply.uncertain };
        if (reply.held) showNotice(`转换结果中有 ${shownName(reply.held)} 无法写出的字符；保存时请选 UTF-8 或 GB18030。`);
      } else if (file && file.bytes && file.text === source.value) {
        // The file's own bytes, in its own encoding: GBK byte for byte, as the window does.
        let bytes, encoding = file.encoding;
        try {
          bytes = engine.convert(file.bytes, to, { ...options, encoding });
        } catch (error) {
          if (error.kind !== 'unencodable') throw error;
          // Big5 made simplified: the box still shows it; only saving in Big5 is refused.
          bytes = engine.convert(engine.transcode(file.bytes, encoding, 'utf-8'), to, { ...options, encoding: 'utf-8' });
          showNotice(`转换结果中有 ${shownName(encoding)} 无法写出的字符；保存时请选 UTF-8 或 GB18030。`);
          encoding = 'utf-8';
        }
        const shown = engine.display(bytes, encoding, SHOWN);
        next = { bytes, encoding, text: shown.text, length: shown.length };
        if (options.phrases) next.uncertain = engine.uncertain(file.bytes, to, { ...options, encoding: file.encoding, most: SHOWN });
      } else {
        const text = engine.convert(source.value, to, options);
        next = { bytes: null, encoding: 'utf-8', text, length: text.length };
        if (options.phrases) next.uncertain = engine.uncertain(source.value, to, options);
      }
      if (mine !== generation) return;
      showResult({ ...next, to, name });
      showUncertain(next.uncertain || null);
      status.textContent = DONE;
    } catch (error) {
      if (mine !== generation) return;
      showResult(null);
      showUncertain(null);
      showNotice(`无法转换：${said(error, held ? held.encoding : file && file.encoding)}`, true);
    } finally {
      if (mine === generation) showProgress(null);
    }
  }

  let typing = 0;
  source.addEventListener('input', () => {
    // An edited box is the text from now on.
    held = null;
    if (file && file.text !== source.value) file.bytes = null;
    status.textContent = '';
    clearTimeout(typing);
    if ($('live').checked) typing = setTimeout(() => convertNow(), 120);
  });
  for (const id of ['to-traditional', 'to-simplified', 'annotate', 'phrases', 'region', 'region-words']) {
    $(id).addEventListener('change', () => {
      if (id === 'phrases' || id === 'region' || id === 'region-words') {
        enableWordChoices();
        remember();
      }
      if ($('live').checked) convertNow();
    });
  }
  $('convert').addEventListener('click', () => convertNow());
  $('clear').addEventListener('click', () => {
    generation++;
    forgetSource();
    showSource('', 0);
    showResult(null);
    showUncertain(null);
    showNotice('');
    status.textContent = '';
    source.focus();
  });

  // A large paste goes to the worker whole; the box shows its start.
  source.addEventListener('paste', (event) => {
    const text = event.clipboardData.getData('text/plain');
    const kept = source.readOnly ? 0 : source.value.length - (source.selectionEnd - source.selectionStart);
    if (kept + text.length <= SHOWN) {
      if (source.readOnly) { event.preventDefault(); forgetSource(); showSource(text, text.length); source.dispatchEvent(new Event('input')); }
      return;
    }
    event.preventDefault();
    if (text.length > PASTE_LIMIT) {
      showNotice(`粘贴的文本有 ${text.length} 个字符，太大；请把它存为文件，用“打开”转换。`, true);
      return;
    }
    const whole = source.readOnly ? text
      : source.value.slice(0, source.selectionStart) + text + source.value.slice(source.selectionEnd);
    pasteLarge(whole);
  });
  async function pasteLarge(text) {
    const mine = ++generation;
    forgetSource();
    showResult(null);
    showNotice('');
    status.textContent = '';
    const reply = await inWorker({ kind: 'paste', text });
    if (mine !== generation) return;
    held = { encoding: 'utf-8' };
    showSource(reply.shown.text, reply.shown.length);
    if ($('live').checked) await convertNow();
  }

  // Opening: the encoding found from the text, as the converter finds it, in the worker.
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', async () => {
    const chosen = $('open-file').files[0];
    $('open-file').value = '';
    if (chosen) await openFile(chosen);
  });
  async function openFile(chosen) {
    const mine = ++generation;
    showNotice('');
    status.textContent = '';
    const bytes = new Uint8Array(await chosen.arrayBuffer());
    // Small files stay here too, for converting as you choose.
    const kept = bytes.length <= 4 * SHOWN ? bytes.slice() : null;
    let reply;
    try {
      showProgress(0);
      reply = await inWorker({ kind: 'open', bytes: bytes.buffer }, [bytes.buffer]);
    } catch (error) {
      // The boxes keep what they held, as the window's do when opening fails.
      if (mine === generation) showNotice(`无法打开“${chosen.name}”：${said(error, null)}`, true);
      return;
    } finally {
      if (mine === generation) showProgress(null);
    }
    if (mine !== generation) return;
    const found = reply.file;
    forgetSource();
    file = { name: chosen.name, encoding: found.encoding, marked: found.marked, lineFeeds: found.lineFeeds };
    showSource(reply.shown.text, reply.shown.length);
    if (reply.shown.length > SHOWN || !kept) held = { encoding: found.encoding };
    else Object.assign(file, { bytes: kept, text: source.value });
    const fileOption = saveEncoding.querySelector('option[value="file"]');
    fileOption.hidden = false;
    fileOption.textContent = `原文件的编码（${shownName(found.encoding)}）`;
    saveEncoding.value = 'file';
    showResult(null);
    if (found.unclear) showNotice(`无法确定“${chosen.name}”的编码，已按 GBK 打开，可能不对。`);
    if (found.strayBytes)
      showNotice(`“${chosen.name}”中有不是 GBK 字符的字节，显示为 �；转换和保存时原样保留。`);
    if ($('live').checked) await convertNow(true);
  }

  // Saving: the result in the file's encoding or the one chosen, offered as a download, named
  // after the file and the direction the result was made with.
  $('save').addEventListener('click', async () => {
    showNotice('');
    if (!converted || result.value === '') {
      showNotice('没有可保存的转换结果：请先转换。', true);
      return;
    }
    const choice = saveEncoding.value === 'file' && file ? file.encoding : saveEncoding.value;
    const made = converted;
    const opened = file && { encoding: file.encoding, marked: file.marked, lineFeeds: file.lineFeeds };
    try {
      let bytes;
      if (made.text === result.value && made.bytes && made.encoding === choice && made.name) {
        // A file's own result, in its own encoding: as it was made.
        bytes = made.bytes;
      } else if (made.text === result.value && made.bytes) {
        // A typed or pasted text's result, or a file's in another encoding.
        const reply = await inWorker({ kind: 'save', bytes: made.bytes.slice().buffer, from: made.encoding, to: choice, opened, typed: !made.name });
        bytes = reply.bytes;
      } else {
        // The box's own text, edited.
        bytes = engine.save(result.value, 'utf-8', choice, { opened, typed: true });
      }
      offer(new Blob([bytes], { type: 'text/plain' }), engine.fileName(made.name, made.to), null);
    } catch (error) {
      showNotice(`无法保存为 ${shownName(choice)}：${said(error, choice)}`, true);
    }
  });
  function offer(blob, name, item) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = `下载 ${name}`;
    if (item) {
      item.append(' ', link);
    } else {
      link.hidden = true;
      document.body.append(link);
      link.click();
      setTimeout(() => { URL.revokeObjectURL(link.href); link.remove(); }, 60000);
    }
  }

  // Dropped files, any number: each converted in its own encoding in the worker, one after
  // another, and offered for download. Dropped text goes into the box as typed text does.
  const drop = $('drop');
  const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => { if (!event.relatedTarget) drop.classList.remove('over'); });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length) convertFiles([...event.dataTransfer.files]);
  });
  let queue = Promise.resolve();
  function convertFiles(files) {
    showNotice('');
    // Read now: the choice when the files were dropped holds for them all.
    const to = direction(), options = choices();
    for (const dropped of files) {
      const item = document.createElement('li');
      item.textContent = `${dropped.name}：等待转换`;
      $('downloads').append(item);
      queue = queue.then(async () => {
        item.textContent = `${dropped.name}：正在转换`;
        showProgress(0);
        try {
          const bytes = new Uint8Array(await dropped.arrayBuffer());
          const reply = await inWorker({ kind: 'drop', bytes: bytes.buffer, to, options }, [bytes.buffer]);
          item.textContent = `${dropped.name}（${shownName(reply.file.encoding)}）：${DONE}`;
          if (reply.file.unclear) item.append('（编码无法确定，按 GBK 转换）');
          if (reply.held) item.append(`（${shownName(reply.held)} 无法写出结果，存为 UTF-8）`);
          offer(new Blob([reply.bytes], { type: 'text/plain' }), engine.fileName(dropped.name, to), item);
        } catch (error) {
          item.textContent = `${dropped.name}：无法转换：${said(error, null)}`;
        } finally {
          showProgress(null);
        }
      });
    }
    return queue;
  }

  // The dictionary tab: the table's two lists, with their sizes as the window gives them.
  const lists = engine.lists(), captions = engine.captions();
  $('dictionary-size').textContent = captions.size;
  $('caption-j').textContent = captions.simplified;
  $('caption-f').textContent = captions.traditional;
  $('status-size').textContent = captions.status;
  $('status-version').textContent = engine.versionPanel();
  const fill = (list, items) => {
    const fragment = document.createDocumentFragment();
    for (const item of items) fragment.append(Object.assign(document.createElement('li'), { textContent: item }));
    list.append(fragment);
  };
  fill($('list-j'), lists.simplified);
  fill($('list-f'), lists.traditional);

  // Tabs: click, or the arrow keys on the tab list.
  const tabs = [$('tab-convert'), $('tab-dictionary')];
  function select(tab) {
    for (const other of tabs) {
      const chosen = other === tab;
      other.setAttribute('aria-selected', String(chosen));
      other.tabIndex = chosen ? 0 : -1;
      $(other.getAttribute('aria-controls')).hidden = !chosen;
    }
    tab.focus();
  }
  for (const tab of tabs) {
    tab.addEventListener('click', () => select(tab));
    tab.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1, Home: -9, End: 9 }[event.key];
      if (step === undefined) return;
      event.preventDefault();
      select(tabs[Math.max(0, Math.min(tabs.length - 1, tabs.indexOf(tab) + step))]);
    });
  }

  document.documentElement.dataset.ready = 'true';
})().catch((error) => {
  const notice = document.getElementById('notice');
  notice.textContent = `出现未知错误，请重新运行程序：${error.message}`;
  notice.classList.add('error');
  notice.hidden = false;
});
