// The page: the window's conversion tab and dictionary tab for the browser. The engine's code
// stands before this in the same script; the module's bytes are embedded below by the build.
(async () => {
  const WASM_BASE64 = '@WASM_BASE64@';
  // Texts longer than this go to the worker, with progress shown; shorter ones convert at once.
  const LARGE_TEXT = 1 << 20;
  // Files larger than this are converted straight to a download, not put into the boxes.
  const LARGE_FILE = 8 << 20;
  const DONE = '恭喜,全部转换完毕...';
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
    if (reply.error !== undefined) job.reject(new ConversionError(reply.error, reply.offset));
    else job.resolve(reply);
  };
  // Converts bytes in the worker; resolves to { pieces, encoding, note }.
  function inWorker(bytes, encoding, progressTo) {
    const id = nextJob++;
    return new Promise((resolve, reject) => {
      jobs.set(id, { resolve, reject, progress: progressTo });
      worker.postMessage({ id, bytes: bytes.buffer, encoding, to: direction(), annotate: $('annotate').checked },
        [bytes.buffer]);
    });
  }

  const direction = () => ($('to-simplified').checked ? 'simplified' : 'traditional');
  function showNotice(text, isError) {
    notice.textContent = text;
    notice.classList.toggle('error', Boolean(isError));
    notice.hidden = !text;
  }
  function showProgress(fraction) {
    progress.hidden = fraction === null;
    if (fraction !== null) progress.value = fraction;
  }

  // The file whose text the source box holds: its name, encoding and bytes, for as long as the
  // box is not edited; and the converted bytes behind the result box, for as long as that is
  // not edited. Saving writes those bytes as they are, exactly as the file's encoding has them.
  let opened = null;
  let converted = null;

  let busy = false;
  async function convertNow() {
    if (busy) return;
    busy = true;
    $('convert').disabled = true;
    status.textContent = '';
    try {
      const options = { annotate: $('annotate').checked };
      if (opened && opened.text === source.value && opened.bytes.length < LARGE_TEXT) {
        // The file's own bytes, in its own encoding: GBK byte for byte, as the window does.
        const bytes = engine.convert(opened.bytes, direction(), { ...options, encoding: opened.encoding });
        setResult(engine.decode(bytes, opened.encoding), { bytes, encoding: opened.encoding, marked: opened.marked });
      } else if (source.value.length < LARGE_TEXT) {
        setResult(engine.convert(source.value, direction(), options), null);
      } else {
        showProgress(0);
        const reply = await inWorker(new TextEncoder().encode(source.value), 'utf-8', showProgress);
        setResult(await new Blob(reply.pieces).text(), null);
      }
      status.textContent = DONE;
    } catch (error) {
      showNotice(error.message, true);
    } finally {
      showProgress(null);
      busy = false;
      $('convert').disabled = false;
    }
  }
  function setResult(text, bytes) {
    result.value = text;
    converted = bytes && { ...bytes, text: result.value };
  }

  let typing = 0;
  source.addEventListener('input', () => {
    if (opened && opened.text !== source.value) opened = null;
    clearTimeout(typing);
    if ($('live').checked && source.value.length < LARGE_TEXT) typing = setTimeout(convertNow, 120);
  });
  for (const id of ['to-traditional', 'to-simplified', 'annotate']) {
    $(id).addEventListener('change', () => { if ($('live').checked && source.value.length < LARGE_TEXT) convertNow(); });
  }
  $('convert').addEventListener('click', convertNow);

  // Opening: the encoding found from the text, as the converter finds it.
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', async () => {
    const file = $('open-file').files[0];
    $('open-file').value = '';
    if (file) await openFile(file);
  });
  async function openFile(file) {
    showNotice('');
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length >= LARGE_FILE) {
      showNotice(`“${file.name}”有 ${(bytes.length / 1048576).toFixed(1)} MB，太大，不放入文本框：转换后在下面下载。`);
      return convertFiles([file]);
    }
    let found, note = '';
    try {
      found = engine.detectEncoding(bytes);
    } catch (error) {
      if (!error.unclear) return showNotice(`无法打开“${file.name}”：${error.message}`, true);
      found = { encoding: 'gbk', marked: false };
      note = `无法确定“${file.name}”的编码，已按 GBK 打开，可能不对。(${error.message})`;
    }
    let text;
    try {
      text = engine.decode(bytes, found.encoding);
    } catch (error) {
      // GBK bytes that are no character: shown as U+FFFD; the file itself is kept as it is.
      text = new TextDecoder('gbk').decode(bytes);
      note = `“${file.name}”中有不是 GBK 字符的字节，显示为 �。(${error.message})`;
    }
    source.value = text;
    opened = {
      name: file.name, encoding: found.encoding, marked: found.marked, bytes, text: source.value,
      lineFeeds: !text.includes('\r'),
    };
    const fileOption = saveEncoding.querySelector('option[value="file"]');
    fileOption.hidden = false;
    fileOption.textContent = `原文件的编码（${found.encoding.toUpperCase()}）`;
    saveEncoding.value = 'file';
    result.value = '';
    converted = null;
    showNotice(note);
    if ($('live').checked) await convertNow();
  }

  // Saving: the result in the file's encoding or the one chosen, offered as a download.
  $('save').addEventListener('click', () => {
    try {
      const choice = saveEncoding.value === 'file' && opened ? opened.encoding : saveEncoding.value;
      let bytes;
      if (converted && converted.text === result.value && converted.encoding === choice) {
        bytes = converted.bytes;
      } else {
        // The box holds line feeds; a file gets the file's line ends, else the window's CR LF.
        const lines = opened && opened.lineFeeds ? result.value : result.value.replace(/\n/g, '\r\n');
        bytes = engine.transcode(lines, 'utf-8', choice);
        const marked = choice.startsWith('utf-16') || (opened && opened.marked && opened.encoding === choice);
        if (marked) bytes = new Uint8Array([...engine.transcode('\ufeff', 'utf-8', choice), ...bytes]);
      }
      const name = opened ? opened.name.replace(/(\.[^.]*)?$/, `-${direction() === 'traditional' ? '繁体' : '简体'}$1`) : '转换结果.txt';
      offer(new Blob([bytes], { type: 'text/plain' }), name, null);
      showNotice('');
    } catch (error) {
      showNotice(`无法保存：${error.message}`, true);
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
  // another, and offered for download.
  const drop = $('drop');
  document.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  document.addEventListener('dragleave', (event) => { if (!event.relatedTarget) drop.classList.remove('over'); });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length) convertFiles([...event.dataTransfer.files]);
  });
  let queue = Promise.resolve();
  function convertFiles(files) {
    for (const file of files) {
      const item = document.createElement('li');
      item.textContent = `${file.name}：等待转换`;
      $('downloads').append(item);
      queue = queue.then(async () => {
        item.textContent = `${file.name}：正在转换`;
        showProgress(0);
        try {
          const bytes = new Uint8Array(await file.arrayBuffer());
          const reply = await inWorker(bytes, 'detect', showProgress);
          const name = file.name.replace(/(\.[^.]*)?$/, `-${direction() === 'traditional' ? '繁体' : '简体'}$1`);
          item.textContent = `${file.name}（${reply.encoding.toUpperCase()}）：${DONE}`;
          if (reply.note) item.append(`（编码无法确定，按 GBK 转换：${reply.note}）`);
          offer(new Blob(reply.pieces, { type: 'text/plain' }), name, item);
        } catch (error) {
          item.textContent = `${file.name}：无法转换：${error.message}`;
        } finally {
          showProgress(null);
        }
      });
    }
    return queue;
  }

  // The dictionary tab: the table's two lists, with their sizes as the window gives them.
  const lists = engine.lists();
  const n = lists.simplified.length, m = lists.traditional.length;
  $('dictionary-size').textContent = `本字典可以识别${n}（繁简体）的汉字。`;
  $('caption-j').textContent = `汉字简体库：共${n}条`;
  $('caption-f').textContent = `汉字繁体库：共${m}条`;
  $('status-size').textContent = `繁简汉字库：共${n}条`;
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
