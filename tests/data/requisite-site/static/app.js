for (const img of document.querySelectorAll("img[data-src]")) img.src = img.dataset.src;
