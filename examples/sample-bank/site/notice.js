/* The bank's notice, shown in the assistant's scrolling bar. */
var message = "<b>岚川银行提示：</b>网银助手已更新，请使用助手检测并修复您的电脑。<a href=\"https://ebank.lanchuan-bank.example/\">进入网上银行</a>";
